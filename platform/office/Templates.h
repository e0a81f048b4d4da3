// Word-processor templates filled in their zip/XML form, and the headless
// office suite that turns a filled copy into a PDF.
//
// A template is an Office Open XML document (.docx: its text in
// "word/document.xml") or an OpenDocument text (.odt, .ott: "content.xml").
// A placeholder is "<<" + NAME + ">>" in the document's text; the word
// processor may have split it over several runs or spans (a spelling mark,
// a change of format), so it is found in the text the reader sees, not in
// the XML bytes, and replaced where its first character stands: the tags
// between its pieces are kept, the rest of its characters removed. A
// placeholder whose name has no value stays as typed. Values are written
// XML-escaped.
//
// Filling writes a new file; the template is never changed. Every other
// entry of the archive is copied as it is (an .odt's "mimetype" stays
// first and stored).
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace office {

// The value of a placeholder's name, or nullptr to leave it as typed.
using TPlaceholderLookup = std::function<const std::string*(const std::string& name)>;

// The XML text with its placeholders filled (see the file comment).
std::string FillPlaceholders(const std::string& xml, const TPlaceholderLookup& lookup);

// The archive entry that holds the text of the document at `path`
// ("word/document.xml" or "content.xml"). Raises EOfficeError "O arquivo
// <path> não é um documento do Word (.docx) nem do OpenOffice (.odt)"
// when it is no such archive.
std::string TemplateTextEntry(const std::string& path);

// Writes `target` (replacing it): `templatePath` with the placeholders of
// its text entry filled from `values` (names as the placeholders write
// them). Raises EOfficeError when either file cannot be read or written.
void FillTemplate(const std::string& templatePath, const std::string& target,
                  const std::map<std::string, std::string>& values);

// One entry of a zip archive (raises EOfficeError when it is not there).
std::string ReadZipEntry(const std::string& path, const std::string& entry);
// Writes a new zip archive of the entries in order (replacing the file);
// "mimetype" is stored uncompressed, as OpenDocument wants.
void WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries);

// The headless office suite's program ("soffice" found on PATH), or ""
// when none is installed.
std::string OfficeSuiteProgram();
// Tests decide what is installed: a program path, "" for none; nullopt
// looks on PATH again.
void SetOfficeSuiteProgram(std::optional<std::string> program);
// The argument vector that converts `path` to a PDF in `outDir`
// (<outDir>/<name without extension>.pdf).
std::vector<std::string> ConvertToPdfCommand(const std::string& program, const std::string& path,
                                             const std::string& outDir);

}  // namespace office
#pragma GCC visibility pop
