#pragma once

#include <QJsonObject>
#include <QString>
#include <string>
#include <vector>

namespace kv::cli {

// What a command tells its caller. Text mode: result lines on standard output
// as they come, errors on standard error. JSON mode (--json): one object on
// standard output at the end, whatever happened:
//   {"tool": "korvelin-cli", "schema": 1, "command": "...", "ok": true|false,
//    "exit_code": N, "exit": "ok"|..., "device": {...}, "result": {...},
//    "error": "..."}
// ("device" once a device was addressed, "error" only when not ok).
class Report {
public:
    static constexpr int kSchema = 1;

    Report(bool json, QString command);

    bool json() const { return json_; }

    // A line of text output (nothing in JSON mode).
    void line(const std::string& text) const;

    QJsonObject& result() { return result_; }
    void set_device(const QJsonObject& device) { device_ = device; }

    // Records the error, says it on standard error, and returns `code`.
    int fail(int code, const std::string& message);

    // Ends the run: prints the JSON object in JSON mode. Returns `code`.
    int finish(int code);

    // The JSON object on one line, for a stream of objects (a watch, a batch).
    void set_compact(bool compact) { compact_ = compact; }

    // One command of a batch: the object carries "line" (where the command is
    // in the batch's file) and is compact; in text mode the result lines are
    // kept and finish() prints one line, "LINE: EXIT: COMMAND[: RESULTS]",
    // the results joined by "; ".
    void set_batch_line(int line, const std::string& command_line);

private:
    bool json_;
    bool compact_ = false;
    int batch_line_ = 0;  // 0: not in a batch
    std::string command_line_;
    mutable std::vector<std::string> kept_lines_;
    QString command_;
    QJsonObject device_;
    QJsonObject result_;
    std::string error_;
};

QString to_qstring(const std::string& utf8);

}  // namespace kv::cli
