#pragma once

#include <QJsonObject>
#include <string>
#include <vector>

#include "backup/snapshot.h"
#include "backup/snapshot_diff.h"
#include "report.h"

namespace kv::cli {

// A snapshot in the backup file's own JSON form, so `--json` output of a state
// can be kept as a backup as it is.
QJsonObject snapshot_object(const std::string& snapshot_json);

// A multiviewer's state as text lines.
void print_multiview_state(const Report& report, const backup::MultiviewSnapshot& snapshot);

// Changes as "field: old -> new" lines and as [{"field", "old", "new"}].
void report_changes(Report& report, const char* key,
                    const std::vector<backup::FieldChange>& changes);

}  // namespace kv::cli
