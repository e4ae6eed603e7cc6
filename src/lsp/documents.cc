// The open documents: their texts as changed, their files' forms, their
// analyses.
#include "lsp/documents.h"

#include <algorithm>

#include "lsp/file_form.h"
#include "lsp/uri.h"

namespace chantab::lsp {

Document* Documents::Find(std::string_view uri) {
  auto found = documents_.find(uri);
  return found == documents_.end() ? nullptr : &found->second;
}

void Documents::Open(const std::string& uri, std::optional<std::int64_t> version,
                     std::string text) {
  Document& document = documents_[uri];
  // The analysis keeps a view of `text`, so it is dropped before the text is replaced.
  document.analysis.reset();
  document.version = version;
  document.text = std::move(text);
  document.edited_line = 0;
  document.form = ReadForm(uri).value_or(FileForm{});
  document.changed = true;
}

void Documents::Change(Document& document, std::optional<std::int64_t> version,
                       const std::vector<TextChange>& changes, Encoding encoding) {
  document.analysis.reset();
  std::string& text = document.text;
  for (const TextChange& change : changes) {
    if (!change.range) {
      // The place of the edit is where the old and new texts part.
      auto parted = std::mismatch(text.begin(), text.end(), change.text.begin(), change.text.end());
      text = change.text;
      document.edited_line =
          LineIndex(text)
              .ToClient(static_cast<std::size_t>(parted.second - change.text.begin()), encoding)
              .line;
      continue;
    }
    // The index is made anew for each change because the one before moved the offsets: once
    // "474000" has become "113000, 6900", characters 8 to 12 are "6900".
    LineIndex index(text);
    std::size_t start = index.ToOffset(change.range->first, encoding);
    // Without the max, an end before the start would wrap the unsigned length and replace would
    // cut the rest of the text.
    std::size_t end = std::max(start, index.ToOffset(change.range->second, encoding));
    text.replace(start, end - start, change.text);
    document.edited_line = change.range->first.line;
  }
  document.version = version;
  document.changed = true;
}

void Documents::Save(std::string_view uri) {
  Document* document = Find(uri);
  if (document == nullptr) {
    return;
  }
  // With the same form the analysis is kept, as a save does not alter `text`.
  if (std::optional<FileForm> form = ReadForm(uri); form && *form != document->form) {
    document->analysis.reset();
    document->form = *form;
  }
  document->changed = true;
}

bool Documents::Close(std::string_view uri) {
  auto found = documents_.find(uri);
  if (found == documents_.end()) {
    return false;
  }
  documents_.erase(found);
  return true;
}

// The reference lasts until a change, a reopening, a save in another form, a new plan or Close
// drops the analysis.
const Analysis& Documents::AnalysisOf(Document& document) {
  if (!document.analysis) {
    document.analysis = std::make_unique<Analysis>(document.text, document.form, options_);
  }
  return *document.analysis;
}

void Documents::SetPlan(const analysis::ChannelPlan* plan) {
  // Plans are compared by address, not by content.
  if (plan == options_.plan) {
    return;
  }
  options_.plan = plan;
  for (auto& [uri, document] : documents_) {
    document.analysis.reset();
    document.changed = true;
  }
}

std::vector<std::pair<std::string_view, Document*>> Documents::TakeChanged() {
  std::vector<std::pair<std::string_view, Document*>> changed;
  for (auto& [uri, document] : documents_) {
    if (document.changed) {
      document.changed = false;
      // The view is of the map's own key, so it and the pointer hold until the document is closed.
      changed.emplace_back(uri, &document);
    }
  }
  return changed;
}

std::optional<FileForm> Documents::ReadForm(std::string_view uri) const {
  std::optional<std::string> path = PathOfUri(uri);
  if (files_ == nullptr || !path) {
    return std::nullopt;
  }
  return ReadFileForm(*files_, *path);
}

}  // namespace chantab::lsp
