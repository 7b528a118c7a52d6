// The command bar's parser over any line: a command or a refusal, never both,
// and a command it takes can be described.
//
// Mode bit 0 gives the inputs names (as an operator might), so a name can stand
// for an input number.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "command_bar/bar_parser.h"
#include "fuzz/fuzz_input.h"
#include "state/input_names.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kv;
    const fuzz::Input in = fuzz::read_input(data, size);
    InputNames names;
    if ((in.mode & 1) != 0) {
        names.names = {"CAM 1", "CAM 2", "VT", "GFX", "", "REMOTE", "SAT 1", "SAT 2"};
    }
    const std::string_view line(reinterpret_cast<const char*>(in.payload.data), in.payload.size);
    const BarParse parsed = parse_bar_command(line, names);
    KV_FUZZ_CHECK(parsed.command.has_value() != !parsed.refusal.empty());
    if (parsed.command) {
        KV_FUZZ_CHECK(!describe_bar_command(*parsed.command, names).empty());
    }
    return 0;
}
