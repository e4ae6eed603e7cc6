// The documents the client has open, apart from the protocol: each one's
// text as the editor holds it, its version, the form of its file on disk and
// its analysis, made when first asked and dropped at each change.
#ifndef CHANTAB_LSP_DOCUMENTS_H_
#define CHANTAB_LSP_DOCUMENTS_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/check.h"
#include "lsp/features.h"
#include "lsp/positions.h"
#include "platform/platform.h"

namespace chantab::lsp {

struct Document {
  std::optional<std::int64_t> version;
  std::string text;                    // as the editor holds it
  FileForm form;                       // of the file on disk, read at the open and at each save
  std::unique_ptr<Analysis> analysis;  // of `text`, by Documents::AnalysisOf
  bool changed = false;                // its diagnostics are to be published
  std::uint64_t edited_line = 0;       // the client's line of the last change
  std::vector<std::uint32_t> semantic_tokens;  // as last sent, for a delta
  std::string semantic_tokens_id;
};

// A change of a document: the text between the client's positions `range`
// replaced by `text`; without a range, the whole text.
struct TextChange {
  std::optional<std::pair<Position, Position>> range;
  std::string_view text;
};

class Documents {
 public:
  // `files`, when given, is where the file of a file: URI is read to learn
  // its form (FileForm).
  explicit Documents(platform::FileSystem* files) : files_(files) {}
  Documents(const Documents&) = delete;
  Documents& operator=(const Documents&) = delete;

  // The document open at `uri`, or null.
  Document* Find(std::string_view uri);
  // Opens the document `uri`, or opens it again with a new text; its file's
  // form is read.
  void Open(const std::string& uri, std::optional<std::int64_t> version, std::string text);
  // Applies `changes` in order, each to the text the one before left; a
  // range that ends before its start is empty.
  void Change(Document& document, std::optional<std::int64_t> version,
              const std::vector<TextChange>& changes, Encoding encoding);
  // After a save the file may be in another form: it is read again, and one
  // that cannot be read keeps the form known. The document is published anew.
  void Save(std::string_view uri);
  // False for a document that was not open.
  bool Close(std::string_view uri);

  const Analysis& AnalysisOf(Document& document);
  // The channel plan of documents that name none; every document is
  // analysed and published anew when it changes.
  void SetPlan(const analysis::ChannelPlan* plan);

  // The documents changed since the last call, by URI, in the order of
  // their URIs; each is marked unchanged.
  std::vector<std::pair<std::string_view, Document*>> TakeChanged();

 private:
  // The form of the file of `uri`, or nullopt when it is no file: URI of a
  // regular file that can be read.
  std::optional<FileForm> ReadForm(std::string_view uri) const;

  platform::FileSystem* files_;
  analysis::CheckOptions options_;
  std::map<std::string, Document, std::less<>> documents_;  // by URI
};

}  // namespace chantab::lsp

#endif  // CHANTAB_LSP_DOCUMENTS_H_
