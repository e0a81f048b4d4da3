// Word-processor templates through libzip (see Templates.h).
#include "platform/office/Templates.h"

#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/office/Files.h"

namespace office {

namespace {

// One byte of the text the reader sees and the stretch of XML it came from
// (an entity's later bytes have an empty stretch: the first carries it).
struct TextByte {
  // Offsets into the raw XML, rawEnd being one past the last byte. Each pair sits at the same
  // index as its byte in the text, so a match in the text leads straight back to the XML.
  size_t rawBegin, rawEnd;
};

// The size of cp picks one to four bytes: 0xE9 gives 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29). The
// last branch has no upper check, so callers keep cp at 0x10FFFF or below, as Entity does.
void AppendUtf8(std::string& out, unsigned long cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The decoded text of an entity ("lt", "#60", "#x3C"); empty when unknown.
std::string Entity(const std::string& name) {
  if (name == "lt") return "<";
  if (name == "gt") return ">";
  if (name == "amp") return "&";
  if (name == "quot") return "\"";
  if (name == "apos") return "'";
  if (name.size() > 1 && name[0] == '#') {
    char* end = nullptr;
    unsigned long cp = name[1] == 'x' || name[1] == 'X' ? std::strtoul(name.c_str() + 2, &end, 16)
                                                        : std::strtoul(name.c_str() + 1, &end, 10);
    // The number must reach the end of the name, so "#60a" is refused. "#x" has no digits, parses
    // as 0 and falls to cp > 0.
    if (end && *end == '\0' && cp > 0 && cp <= 0x10FFFF) {
      std::string s;
      AppendUtf8(s, cp);
      return s;
    }
  }
  return "";
}

// Goes over the input once, so the "&" of an entity just written is not escaped again. Quotes stay
// as they are because FillPlaceholders puts values only in text, never inside a tag's attributes.
std::string EscapeXml(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      default: out += c;
    }
  }
  return out;
}

// End of the markup that starts at raw[i] == '<' (one past its last byte).
size_t MarkupEnd(const std::string& raw, size_t i) {
  // Markup that is never closed runs to the end of raw, which also ends the caller's loop.
  auto until = [&](const char* closing, size_t from) {
    size_t p = raw.find(closing, from);
    return p == std::string::npos ? raw.size() : p + std::char_traits<char>::length(closing);
  };
  // These three forms come before the quote-aware scan because their bodies may hold ">" or a lone
  // quote: "<!-- a > b -->" ends at "-->", not at the first ">".
  if (raw.compare(i, 4, "<!--") == 0) return until("-->", i + 4);
  if (raw.compare(i, 9, "<![CDATA[") == 0) return until("]]>", i + 9);
  if (raw.compare(i, 2, "<?") == 0) return until("?>", i + 2);
  // Holds the quote character that opened an attribute value, or 0 outside one. In <a b="x>y"> the
  // first ">" is skipped and the tag ends at the last.
  char quote = 0;
  for (size_t p = i + 1; p < raw.size(); ++p) {
    char c = raw[p];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return p + 1;
    }
  }
  return raw.size();
}

// Discarding drops pending changes, so an exception on the way never writes a half-made archive.
// Saving takes an explicit call to Close.
struct ZipCloser {
  void operator()(zip_t* z) const {
    if (z) zip_discard(z);
  }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

ZipPtr OpenZip(const std::string& path, int flags) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), flags, &err);
  // No archive object exists to ask for the reason, only the code. The text is copied into a
  // string before zip_error_fini releases what it may point to.
  if (!z) {
    zip_error_t e;
    zip_error_init_with_code(&e, err);
    std::string reason = zip_error_strerror(&e);
    zip_error_fini(&e);
    throw EOfficeError("Não foi possível abrir o arquivo " + path + ": " + reason);
  }
  return ZipPtr(z);
}

std::string ReadEntry(zip_t* z, const std::string& path, const std::string& entry) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat(z, entry.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
    throw EOfficeError("O arquivo " + path + " não tem a parte " + entry);
  zip_file_t* f = zip_fopen(z, entry.c_str(), 0);
  if (!f) throw EOfficeError("Não foi possível ler a parte " + entry + " de " + path + ": " + zip_strerror(z));
  std::string out(static_cast<size_t>(st.size), '\0');
  // An empty entry is not read at all and passes the check below with 0 == 0. A failed read (-1)
  // and a short one both fail it.
  zip_int64_t n = out.empty() ? 0 : zip_fread(f, out.data(), out.size());
  zip_fclose(f);
  if (n != static_cast<zip_int64_t>(out.size())) throw EOfficeError("Não foi possível ler a parte " + entry + " de " + path);
  return out;
}

// The pointer leaves the ZipPtr first because a successful zip_close frees the archive, and the
// deleter must not touch it again. After a failure the archive still exists: it gives the reason
// and is then discarded here.
void Close(ZipPtr z, const std::string& path) {
  zip_t* raw = z.release();
  if (zip_close(raw) != 0) {
    std::string reason = zip_strerror(raw);
    zip_discard(raw);
    throw EOfficeError("Não foi possível gravar o arquivo " + path + ": " + reason);
  }
}

// Guards suiteOverride, where nullopt means "search PATH" and an empty string means "none
// installed".
std::mutex suiteLock;
std::optional<std::string> suiteOverride;

}  // namespace

// Builds the visible text with its origins, turns each known placeholder into edits on the raw
// bytes, then copies raw with the edits applied. For "<t>&lt;&lt;N&gt;&gt;</t>" and N = 7 the text
// is "<<N>>"; its first byte came from bytes 3 to 7, which become "7", and the other four
// stretches become empty, giving "<t>7</t>".
std::string FillPlaceholders(const std::string& raw, const TPlaceholderLookup& lookup) {
  std::string text;
  std::vector<TextByte> origin;
  text.reserve(raw.size() / 2);
  origin.reserve(raw.size() / 2);
  for (size_t i = 0; i < raw.size();) {
    char c = raw[i];
    if (c == '<') {
      i = MarkupEnd(raw, i);
    } else if (c == '&') {
      size_t semi = raw.find(';', i);
      // An "&" with no ";" within 10 bytes, or with an unknown name, counts as an ordinary
      // character, and the scan goes on right after it.
      std::string decoded = semi == std::string::npos || semi - i > 10 ? "" : Entity(raw.substr(i + 1, semi - i - 1));
      if (decoded.empty()) {
        text += c;
        origin.push_back({i, i + 1});
        ++i;
      } else {
        for (size_t k = 0; k < decoded.size(); ++k)
          origin.push_back(k == 0 ? TextByte{i, semi + 1} : TextByte{semi + 1, semi + 1});
        text += decoded;
        i = semi + 1;
      }
    } else {
      text += c;
      origin.push_back({i, i + 1});
      ++i;
    }
  }

  struct Edit {
    size_t begin, end;
    std::string with;
  };
  std::vector<Edit> edits;
  for (size_t from = 0;;) {
    size_t open = text.find("<<", from);
    if (open == std::string::npos) break;
    size_t close = text.find(">>", open + 2);
    if (close == std::string::npos) break;
    const std::string* value = lookup(text.substr(open + 2, close - open - 2));
    if (!value) {
      // Moves on by one byte only, since a placeholder may start inside the failed match: "<<<N>>"
      // first yields the name "<N", then "N" from the second mark.
      from = open + 1;
      continue;
    }
    bool first = true;
    for (size_t k = open; k < close + 2; ++k) {
      const TextByte& o = origin[k];
      // Later bytes of a decoded character have no XML of their own; its first byte already
      // replaces the whole entity.
      if (o.rawBegin == o.rawEnd) continue;
      edits.push_back({o.rawBegin, o.rawEnd, first ? EscapeXml(*value) : std::string()});
      first = false;
    }
    from = close + 2;
  }
  if (edits.empty()) return raw;

  std::string out;
  out.reserve(raw.size());
  size_t at = 0;
  // The edits are in ascending order and do not overlap, because the search runs left to right and
  // resumes after each closing mark. So e.begin is never below at.
  for (const Edit& e : edits) {
    out.append(raw, at, e.begin - at);
    out += e.with;
    at = e.end;
  }
  out.append(raw, at, std::string::npos);
  return out;
}

std::string TemplateTextEntry(const std::string& path) {
  // Opened here and not through OpenZip, so that a file that is no zip gets the same message as a
  // zip without either entry.
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
  if (z) {
    ZipPtr hold(z);
    for (const char* entry : {"word/document.xml", "content.xml"})
      if (zip_name_locate(z, entry, 0) >= 0) return entry;
  }
  throw EOfficeError("O arquivo " + path + " não é um documento do Word (.docx) nem do OpenOffice (.odt)");
}

void FillTemplate(const std::string& templatePath, const std::string& target,
                  const std::map<std::string, std::string>& values) {
  // Found before the copy, so a template that is no document raises while the target is still
  // untouched.
  const std::string entry = TemplateTextEntry(templatePath);
  CopyFile(templatePath, target, false);
  ZipPtr z = OpenZip(target, 0);
  const std::string filled = FillPlaceholders(ReadEntry(z.get(), target, entry), [&](const std::string& name) {
    auto it = values.find(name);
    return it == values.end() ? nullptr : &it->second;
  });
  // ReadEntry has already read this entry from the same archive, so the lookup finds it and the
  // index is not negative.
  zip_int64_t index = zip_name_locate(z.get(), entry.c_str(), 0);
  // The buffer is read when the archive closes: `filled` outlives it.
  zip_source_t* src = zip_source_buffer(z.get(), filled.data(), filled.size(), 0);
  // libzip takes over the source only when the replacement succeeds; after a failure it is still
  // ours to free.
  if (!src || zip_file_replace(z.get(), static_cast<zip_uint64_t>(index), src, 0) != 0) {
    if (src) zip_source_free(src);
    throw EOfficeError("Não foi possível gravar o arquivo " + target + ": " + zip_strerror(z.get()));
  }
  Close(std::move(z), target);
}

std::string ReadZipEntry(const std::string& path, const std::string& entry) {
  ZipPtr z = OpenZip(path, ZIP_RDONLY);
  return ReadEntry(z.get(), path, entry);
}

void WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
  ZipPtr z = OpenZip(path, ZIP_CREATE | ZIP_TRUNCATE);
  for (const auto& [name, bytes] : entries) {
    // The bytes are not copied: libzip reads them in Close, so the caller's entries must stay
    // unchanged until this function returns.
    zip_source_t* src = zip_source_buffer(z.get(), bytes.data(), bytes.size(), 0);
    zip_int64_t index = src ? zip_file_add(z.get(), name.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      if (src) zip_source_free(src);
      throw EOfficeError("Não foi possível gravar o arquivo " + path + ": " + zip_strerror(z.get()));
    }
    if (name == "mimetype") zip_set_file_compression(z.get(), static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  }
  Close(std::move(z), path);
}

std::string OfficeSuiteProgram() {
  {
    std::lock_guard<std::mutex> hold(suiteLock);
    if (suiteOverride) return *suiteOverride;
  }
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  for (size_t from = 0; from <= dirs.size();) {
    size_t colon = dirs.find(':', from);
    std::string dir = dirs.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
    if (!dir.empty()) {
      std::string candidate = dir + "/soffice";
      // X_OK also succeeds for a directory that may be entered, so a folder named soffice has to
      // be ruled out separately.
      if (::access(candidate.c_str(), X_OK) == 0 && !DirectoryExists(candidate)) return candidate;
    }
    if (colon == std::string::npos) break;
    from = colon + 1;
  }
  return "";
}

void SetOfficeSuiteProgram(std::optional<std::string> program) {
  std::lock_guard<std::mutex> hold(suiteLock);
  suiteOverride = std::move(program);
}

std::vector<std::string> ConvertToPdfCommand(const std::string& program, const std::string& path,
                                             const std::string& outDir) {
  // Absolute paths: neither can be taken for an option.
  return {program, "--headless", "--convert-to", "pdf", "--outdir",
          std::filesystem::absolute(outDir).string(), std::filesystem::absolute(path).string()};
}

}  // namespace office
