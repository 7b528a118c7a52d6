#pragma once

#include <QJsonObject>
#include <QString>
#include <string>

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

private:
    bool json_;
    QString command_;
    QJsonObject device_;
    QJsonObject result_;
    std::string error_;
};

QString to_qstring(const std::string& utf8);

}  // namespace kv::cli
