#include "sim/stream_splitter.h"

#include "sim/wire_frame.h"

namespace kv::sim {
namespace {

bool starts_text(std::uint8_t b) {
    return (b >= '0' && b <= '9') || b == 'A';
}
bool inside_text(std::uint8_t b) {
    return b >= 0x20 && b < 0x7F;
}

// incomplete means that more bytes could still make a request here, so the scan must wait;
// not_here is final for this position.
enum class Verdict { complete, incomplete, not_here };

// Is there a frame at `at`? `length` receives its size when complete.
Verdict frame_at(const Bytes& b, std::size_t at, std::size_t& length) {
    const std::size_t n = b.size();
    if (at + 1 >= n)
        return Verdict::incomplete;
    if (b[at + 1] != wire::kSync1)
        return Verdict::not_here;
    if (at + 3 >= n)
        return Verdict::incomplete;
    const std::size_t declared = b[at + wire::kLengthAt] + 256u * b[at + wire::kLengthAt + 1];
    if (declared < wire::kBareLength || declared > StreamSplitter::kMaxFrame) {
        return Verdict::not_here;
    }
    if (at + declared > n)
        return Verdict::incomplete;
    if (b[at + declared - 1] != wire::kEnd)
        return Verdict::not_here;
    length = declared;
    return Verdict::complete;
}

Verdict text_at(const Bytes& b, std::size_t at, std::size_t& length) {
    for (std::size_t j = at + 1; j < b.size(); ++j) {
        if (j - at >= StreamSplitter::kMaxText)
            return Verdict::not_here;
        if (b[j] == '.') {
            length = j - at + 1;
            return Verdict::complete;
        }
        if (!inside_text(b[j]))
            return Verdict::not_here;
    }
    // The closing dot may be the 64th byte at the latest, so 64 bytes without one settle it; with
    // fewer, the dot may still come.
    return b.size() - at >= StreamSplitter::kMaxText ? Verdict::not_here : Verdict::incomplete;
}

}  // namespace

std::vector<Request> StreamSplitter::feed(const std::uint8_t* bytes, std::size_t count) {
    buffer_.insert(buffer_.end(), bytes, bytes + count);
    std::vector<Request> out;
    std::size_t i = 0;
    std::size_t junk_from = 0;
    auto emit = [&](RequestKind kind, std::size_t at, std::size_t length) {
        if (junk_from < at) {
            out.push_back(Request::junk(Bytes(buffer_.begin() + junk_from, buffer_.begin() + at)));
        }
        out.push_back(Request{kind, Bytes(buffer_.begin() + at, buffer_.begin() + at + length)});
        i = at + length;
        junk_from = i;
    };
    while (i < buffer_.size()) {
        const std::uint8_t b = buffer_[i];
        std::size_t length = 0;
        Verdict verdict = Verdict::not_here;
        RequestKind kind = RequestKind::frame;
        if (b == wire::kSync0) {
            verdict = frame_at(buffer_, i, length);
        } else if (starts_text(b)) {
            verdict = text_at(buffer_, i, length);
            kind = RequestKind::text;
        }
        if (verdict == Verdict::incomplete) {
            break;
        }
        if (verdict == Verdict::complete) {
            emit(kind, i, length);
        } else {
            ++i;
        }
    }
    if (junk_from < i) {
        out.push_back(Request::junk(Bytes(buffer_.begin() + junk_from, buffer_.begin() + i)));
    }
    buffer_.erase(buffer_.begin(), buffer_.begin() + i);
    return out;
}

std::vector<Request> StreamSplitter::flush() {
    // What waits is not a request after all: drop its first byte and look again,
    // since a whole request may sit behind a false start.
    std::vector<Request> out;
    // Each round shortens the buffer by at least one byte, so the loop ends. feed may return whole
    // requests here, not only junk, and neighbouring pieces of junk are merged into one.
    while (!buffer_.empty()) {
        Bytes rest(buffer_.begin() + 1, buffer_.end());
        Bytes dropped(1, buffer_.front());
        buffer_.clear();
        std::vector<Request> found = feed(rest);
        if (!out.empty() && out.back().kind == RequestKind::junk) {
            out.back().bytes.push_back(dropped.front());
        } else {
            out.push_back(Request::junk(std::move(dropped)));
        }
        for (Request& r : found) {
            if (r.kind == RequestKind::junk && out.back().kind == RequestKind::junk) {
                out.back().bytes.insert(out.back().bytes.end(), r.bytes.begin(), r.bytes.end());
            } else {
                out.push_back(std::move(r));
            }
        }
    }
    return out;
}

}  // namespace kv::sim
