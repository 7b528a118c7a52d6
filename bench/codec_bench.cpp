#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <numeric>
#include <random>

#include "multiview/multiview_state.h"
#include "protocol/frame.h"
#include "protocol/multiview_codec.h"
#include "sim/multiviewer_device.h"
#include "state/multiview_unit.h"
#include "support/trace.h"

// The protocol's byte work against plain loops over the same bytes, measured
// in the same run so a shared, noisy machine cancels out of the ratio.
namespace {

using kv::Bytes;

// A routing command's data: the size of the panel's usual set commands.
constexpr std::array<std::uint8_t, 8> kData = {'1', 'V', '2', ',', '3', '.', 0, 0};

void BM_FrameBuildAndSum(benchmark::State& state) {
    std::uint8_t command = 0;
    for (auto _ : state) {
        Bytes frame = kv::build_frame(0x82, 1, 1, ++command, kData.data(), kData.size());
        benchmark::DoNotOptimize(kv::frame_sum(frame.data(), frame.size()));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameBuildAndSum);

// Reference: a vector of the same length filled by copy and summed in a loop.
void BM_Ref_VectorCopyAndSum(benchmark::State& state) {
    std::array<std::uint8_t, kv::frame::kMinLength + kData.size()> source{};
    std::uint8_t command = 0;
    for (auto _ : state) {
        source[16] = ++command;
        Bytes copy(source.begin(), source.end());
        benchmark::DoNotOptimize(std::accumulate(copy.begin(), copy.end(), 0u));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Ref_VectorCopyAndSum);

// A full accumulation buffer of noise with frame heads scattered through it
// and no complete reply: find_frame has to look at everything.
Bytes noisy_buffer() {
    Bytes buffer(1024);
    std::mt19937 random(5);
    for (auto& b : buffer)
        b = static_cast<std::uint8_t>(random());
    for (std::size_t at = 0; at + 1 < buffer.size(); at += 37) {
        buffer[at] = 0xA5;
        buffer[at + 1] = 0x6C;
    }
    return buffer;
}

void BM_FindFrameFull1024(benchmark::State& state) {
    const Bytes buffer = noisy_buffer();
    for (auto _ : state) {
        std::uint8_t type = 0;
        benchmark::DoNotOptimize(kv::find_frame(buffer.data(), buffer.size(), type));
        benchmark::DoNotOptimize(type);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(buffer.size()));
}
BENCHMARK(BM_FindFrameFull1024);

// Reference: one pass over the same buffer looking for the sync pair.
void BM_Ref_ScanForSync1024(benchmark::State& state) {
    const Bytes buffer = noisy_buffer();
    for (auto _ : state) {
        std::size_t heads = 0;
        for (std::size_t i = 0; i + 1 < buffer.size(); ++i)
            heads += buffer[i] == 0xA5 && buffer[i + 1] == 0x6C;
        benchmark::DoNotOptimize(heads);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(buffer.size()));
}
BENCHMARK(BM_Ref_ScanForSync1024);

Bytes all_data_reply() {
    kv::sim::MultiviewerDevice unit;
    unit.umd_text[15] = u"演播室";
    return kv::sim::build_all_data_reply(unit, kv::sim::Link::network);
}

void BM_ApplyAllDataReply(benchmark::State& state) {
    const Bytes reply = all_data_reply();
    kv::MultiviewUnit unit;
    for (auto _ : state) {
        auto parsed = kv::parse_all_data_reply(reply.data(), reply.size());
        kv::apply_all_16_view_reply(unit, *parsed);
        benchmark::DoNotOptimize(unit);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(reply.size()));
    state.counters["reply_bytes"] = static_cast<double>(reply.size());
}
BENCHMARK(BM_ApplyAllDataReply);

// Reference: the same bytes copied into a buffer of the receive size and summed.
void BM_Ref_CopyAndSumReply(benchmark::State& state) {
    const Bytes reply = all_data_reply();
    std::array<std::uint8_t, 1024> buffer{};
    for (auto _ : state) {
        std::memcpy(buffer.data(), reply.data(), reply.size());
        benchmark::DoNotOptimize(
            std::accumulate(buffer.begin(), buffer.begin() + reply.size(), 0u));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(reply.size()));
}
BENCHMARK(BM_Ref_CopyAndSumReply);

}  // namespace

int main(int argc, char** argv) {
    // The parser's trace lines would measure the terminal, not the parser.
    kv::set_trace_sink([](std::string_view) {});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
