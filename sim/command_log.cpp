/*
 * Keeps the request log in memory and renders its entries as text lines. add() numbers and stores
 * an entry under one mutex, wakes threads waiting in wait_for_size(), then calls the listener
 * under a second mutex. Readers work on copies, so formatting holds no lock.
 */
#include "sim/command_log.h"

#include "sim/describe.h"
#include "sim/text.h"

namespace kv::sim {

std::string format_log_entry(const LogEntry& e) {
    std::string line = "#" + std::to_string(e.sequence) + " " + link_name(e.link) + " " +
                       printable(e.device) + " | " + hex_text(e.bytes) + " | " + e.description;
    const std::string header = describe_header(Request{e.kind, e.bytes});
    if (!header.empty()) {
        line += " | " + header;
    }
    if (!e.note.empty()) {
        line += " | ignored: " + e.note;
    }
    if (e.reply_size > 0) {
        line += " | reply " + std::to_string(e.reply_size) + " bytes";
    }
    if (!e.faults.empty()) {
        line += " | fault: " + e.faults;
    }
    return line;
}

void CommandLog::add(LogEntry entry) {
    {
        std::lock_guard lock(mutex_);
        entry.sequence = next_sequence_++;
        entries_.push_back(entry);
    }
    changed_.notify_all();
    // The entry mutex is released by now, so a listener may call entries() or size(). It must not
    // call set_listener() or add(), which would lock listener_mutex_ again on the same thread.
    std::lock_guard lock(listener_mutex_);
    if (listener_) {
        listener_(entry);
    }
}

std::vector<LogEntry> CommandLog::entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

std::vector<std::string> CommandLog::lines() const {
    std::vector<std::string> out;
    for (const LogEntry& e : entries()) {
        out.push_back(format_log_entry(e));
    }
    return out;
}

std::size_t CommandLog::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

void CommandLog::clear() {
    std::lock_guard lock(mutex_);
    // next_sequence_ is left alone: after #1 to #3 and a clear, the next entry is #4.
    entries_.clear();
}

bool CommandLog::wait_for_size(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return entries_.size() >= count; });
}

void CommandLog::set_listener(Listener listener) {
    std::lock_guard lock(listener_mutex_);
    listener_ = std::move(listener);
}

}  // namespace kv::sim
