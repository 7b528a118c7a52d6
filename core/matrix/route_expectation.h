#pragma once

#include <cstdint>

#include "protocol/matrix_texts.h"

namespace kv {

// Per output (element j is output j+1) the input a routing command asked it to
// carry; 0: the command left that output alone.
using RouteExpectation = MatrixRow;

// The routes each routing command asks for.
RouteExpectation expect_route_command(std::uint8_t input, const MatrixRow& pending);
RouteExpectation expect_one_to_all(std::uint8_t input);
RouteExpectation expect_one_to_one();

}  // namespace kv
