// aseinfo's summary of what `aseviewer FILE` shows, then every warning and
// note, then the verdict: as text, or as one JSON document.
#ifndef ASEINFO_REPORT_H
#define ASEINFO_REPORT_H

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct ExactLoad;
struct Scene;

// Keys in the order written, so that file and status come first.
using Json = nlohmann::ordered_json;

// Writes the report of the file at path to standard output: the scene as
// the scene reader read it, with the exact reader's load of the same file
// for the run without arguments; textures are looked for under
// `texture_roots` first, as `aseviewer --textures` does. Returns the number
// of warnings; notes do not count.
int print_report(const std::string& path, const Scene& scene, const ExactLoad& exact,
                 const std::vector<std::string>& texture_roots = {});

// The same report as one document (docs/aseinfo-json.md): "status" 0 and
// "error" null, for the caller to set; "warnings" holds the warnings.
Json json_report(const std::string& path, const Scene& scene, const ExactLoad& exact,
                 const std::vector<std::string>& texture_roots = {});

// The document of a file with no report: its status and why.
Json failed_document(const std::string& path, int status, const std::string& why);

// UTF-16 text without its byte-order mark: every other byte of ASCII text
// is NUL. Neither reader decodes it, so they find no keyword at all.
bool looks_like_utf16_without_bom(const std::string& path);

// A document as one line of valid JSON, whatever bytes its strings hold.
std::string json_line(const Json& doc);

#endif
