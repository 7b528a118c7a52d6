/*
 * Collects what one command has to say and delivers it in one of three forms: plain lines as they
 * come, one text line for a batch command, or one JSON object. Errors pass through fail(), which
 * keeps the message that finish() later puts into the JSON object or the batch line. finish()
 * therefore comes last, once the result and the device are set.
 */
#include "report.h"

#include <QJsonDocument>
#include <cstdio>

#include "exit_codes.h"

namespace kv::cli {

Report::Report(bool json, QString command) : json_(json), command_(std::move(command)) {}

void Report::line(const std::string& text) const {
    if (json_) {
        return;
    }
    // In a batch the line must wait, because finish() puts the exit name and the command in front
    // of it.
    if (batch_line_ > 0) {
        kept_lines_.push_back(text);
        return;
    }
    std::printf("%s\n", text.c_str());
}

void Report::set_batch_line(int line, const std::string& command_line) {
    batch_line_ = line;
    command_line_ = command_line;
    compact_ = true;
}

// Standard error gets the message at once in JSON and batch mode too. Only the last message is
// kept for finish().
int Report::fail(int code, const std::string& message) {
    error_ = message;
    std::fprintf(stderr, "korvelin-cli: %s\n", message.c_str());
    return code;
}

int Report::finish(int code) {
    if (json_) {
        QJsonObject out;
        out["tool"] = "korvelin-cli";
        out["schema"] = kSchema;
        out["command"] = command_;
        out["ok"] = code == kExitOk;
        out["exit_code"] = code;
        out["exit"] = exit_name(code);
        if (!device_.isEmpty()) {
            out["device"] = device_;
        }
        out["result"] = result_;
        if (code != kExitOk) {
            out["error"] = to_qstring(error_);
        }
        if (batch_line_ > 0) {
            out["line"] = batch_line_;
        }
        const QByteArray text =
            QJsonDocument(out).toJson(compact_ ? QJsonDocument::Compact : QJsonDocument::Indented);
        std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
        // Compact JSON has no line end of its own, so one is added to keep a stream at one object
        // a line.
        if (compact_) {
            std::fputc('\n', stdout);
        }
    } else if (batch_line_ > 0) {
        std::string text =
            std::to_string(batch_line_) + ": " + exit_name(code) + ": " + command_line_;
        for (std::size_t i = 0; i < kept_lines_.size(); ++i) {
            text += (i == 0 ? ": " : "; ") + kept_lines_[i];
        }
        if (code != kExitOk && !error_.empty()) {
            text += (kept_lines_.empty() ? ": " : "; ") + error_;
        }
        std::printf("%s\n", text.c_str());
    }
    std::fflush(stdout);
    return code;
}

QString to_qstring(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

const char* exit_name(int code) {
    switch (code) {
        case kExitOk:
            return "ok";
        case kExitNotFound:
            return "not-found";
        case kExitBadArguments:
            return "bad-arguments";
        case kExitNoReply:
            return "no-reply";
        case kExitPortBusy:
            return "port-busy";
        case kExitFileProblem:
            return "file";
        case kExitNotSent:
            return "not-sent";
        case kExitMismatch:
            return "mismatch";
    }
    return "unknown";
}

}  // namespace kv::cli
