/*
 * Collects a command's outcome and writes it as text lines or as one JSON object. A command fills
 * the result as it goes, passes a failure through fail, and hands the exit code to finish last,
 * since finish is what prints the JSON.
 */
#include "report.h"

#include <QJsonDocument>
#include <cstdio>

#include "exit_codes.h"

namespace kv::cli {

Report::Report(bool json, QString command) : json_(json), command_(std::move(command)) {}

void Report::line(const std::string& text) const {
    if (!json_) {
        std::printf("%s\n", text.c_str());
    }
}

// Writes to standard error in both modes. A second call replaces the recorded message, so the JSON
// carries the last one.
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
        // Present even when empty, unlike "device".
        out["result"] = result_;
        if (code != kExitOk) {
            out["error"] = to_qstring(error_);
        }
        const QByteArray text = QJsonDocument(out).toJson(QJsonDocument::Indented);
        // Written by length; the indented form already ends in a newline.
        std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
    }
    std::fflush(stdout);
    return code;
}

QString to_qstring(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// These names appear in the JSON output, so scripts may depend on them.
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
