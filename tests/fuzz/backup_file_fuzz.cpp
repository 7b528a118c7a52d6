// The backup and preset file reader over any text. A file it takes must write
// back to a file it reads as the same state.
//
// Mode bit 0 picks the kind: 0 a switcher's routes, 1 a multiviewer's state.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "backup/snapshot_file.h"
#include "fuzz/fuzz_input.h"

namespace {

using namespace kv;

template <typename Loaded, typename Write, typename Parse>
void round_trip(const Loaded& loaded, Write write, Parse parse) {
    if (!loaded.snapshot) {
        KV_FUZZ_CHECK(loaded.problem != backup::FileProblem::None);
        KV_FUZZ_CHECK(!loaded.message.empty());
        return;
    }
    const auto again = parse(write(*loaded.snapshot));
    KV_FUZZ_CHECK(again.snapshot.has_value());
    KV_FUZZ_CHECK(*again.snapshot == *loaded.snapshot);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Input in = fuzz::read_input(data, size);
    const std::string_view text(reinterpret_cast<const char*>(in.payload.data), in.payload.size);
    if ((in.mode & 1) == 0) {
        round_trip(backup::parse_matrix_snapshot(text), backup::matrix_snapshot_json,
                   backup::parse_matrix_snapshot);
    } else {
        round_trip(backup::parse_multiview_snapshot(text), backup::multiview_snapshot_json,
                   backup::parse_multiview_snapshot);
    }
    return 0;
}
