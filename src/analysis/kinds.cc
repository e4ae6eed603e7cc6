#include "analysis/kinds.h"

#include <algorithm>
#include <optional>

#include "description/classify.h"
#include "description/line_reader.h"
#include "description/line_rules.h"
#include "table/constellation.h"

namespace chantab::analysis {
namespace {

using Kind = ExplainedLine::Kind;

// Which piece owns each byte of a line as read; the comment's bytes are
// marked in the line, the rest through the line without its comment, whose
// text beyond the comment's reach comes back after it.
class LinePieces {
 public:
  explicit LinePieces(const description::CleanLine& clean, std::size_t size)
      : clean_(clean), owner_(size, kNone) {}

  // Bytes [begin, end) of the line as read.
  void MarkRead(std::size_t begin, std::size_t end, const KindRange& piece) {
    pieces_.push_back(piece);
    for (std::size_t i = begin; i < end && i < owner_.size(); ++i) {
      owner_[i] = pieces_.size() - 1;
    }
  }
  // Bytes [begin, end) of clean.text().
  void MarkClean(std::size_t begin, std::size_t end, const KindRange& piece) {
    pieces_.push_back(piece);
    for (std::size_t i = begin; i < end; ++i) {
      std::size_t read = clean_.ColumnOf(i) - 1;
      if (read < owner_.size()) {
        owner_[read] = pieces_.size() - 1;
      }
    }
  }

  // The pieces in order; bytes no piece owns are blanks.
  std::vector<KindRange> Ranges() const {
    std::vector<KindRange> ranges;
    for (std::size_t i = 0; i < owner_.size(); ++i) {
      if (i > 0 && owner_[i] == owner_[i - 1]) {
        ranges.back().end = i + 1;
        continue;
      }
      KindRange range = owner_[i] == kNone ? KindRange{} : pieces_[owner_[i]];
      range.begin = i;
      range.end = i + 1;
      ranges.push_back(range);
    }
    return ranges;
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  const description::CleanLine& clean_;
  std::vector<std::size_t> owner_;
  std::vector<KindRange> pieces_;
};

KindRange Piece(TextKind kind) {
  KindRange piece;
  piece.kind = kind;
  return piece;
}

std::size_t LeadingBlanks(std::string_view text) {
  std::size_t count = 0;
  while (count < text.size() && description::IsBlank(text[count])) {
    ++count;
  }
  return count;
}

std::string_view TrimEnd(std::string_view text) {
  while (!text.empty() && description::IsBlank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// [first, last] of the bytes of `text` that are no blanks, as offsets; an
// empty range for a blank text.
std::pair<std::size_t, std::size_t> Inked(std::string_view text) {
  std::size_t begin = LeadingBlanks(text);
  return {begin, std::max(begin, TrimEnd(text).size())};
}

TextKind KindOf(description::ValueClass value_class) {
  switch (value_class) {
    case description::ValueClass::kConstellation:
      return TextKind::kConstellation;
    case description::ValueClass::kFrequency:
      return TextKind::kFrequency;
    case description::ValueClass::kRecordIndex:
      return TextKind::kRecordIndex;
    case description::ValueClass::kSymbolRate:
      return TextKind::kSymbolRate;
  }
  return TextKind::kBad;
}

// True when `value` is what `record` holds in the field it sets.
bool Repeats(std::int32_t value, const table::ChannelRecord& record) {
  switch (description::Classify(value)) {
    case description::ValueClass::kConstellation:
      return table::ConstellationCode(value) == record.constellation_code;
    case description::ValueClass::kFrequency:
      return value == record.frequency;
    case description::ValueClass::kRecordIndex:
      return value == record.index;
    case description::ValueClass::kSymbolRate:
      return value == record.symbol_rate;
  }
  return false;
}

void MarkKeyLine(const ExplainedLine& line, std::string_view text, const description::KeyLine& key,
                 LinePieces& pieces) {
  const bool gives_name = line.kind == Kind::kName;
  const bool too_long =
      line.kind == Kind::kStop && description::IsNameKey(key.key) && !key.value.empty();
  if (!gives_name && !too_long) {
    auto [begin, end] = Inked(text);
    pieces.MarkClean(begin, end, Piece(TextKind::kIgnored));
    return;
  }
  const std::size_t equals = text.find('=');
  const auto key_begin = static_cast<std::size_t>(key.key.data() - text.data());
  pieces.MarkClean(key_begin, key_begin + key.key.size(), Piece(TextKind::kKey));
  pieces.MarkClean(equals, equals + 1, Piece(TextKind::kSeparator));
  // The name pass reads 255 bytes of the value; a name too long is wrong as
  // written, all of it.
  std::string_view after = text.substr(equals + 1);
  std::string_view read = too_long ? after : after.substr(0, description::kCommentReach);
  auto [begin, end] = Inked(read);
  begin += equals + 1;
  end += equals + 1;
  pieces.MarkClean(begin, end, Piece(too_long ? TextKind::kBad : TextKind::kName));
  if (!too_long && after.size() > read.size()) {
    const std::size_t cut = equals + 1 + read.size();
    auto [rest_begin, rest_end] = Inked(text.substr(cut));
    pieces.MarkClean(cut + rest_begin, cut + rest_end, Piece(TextKind::kIgnored));
  }
}

// The tokens of a number line as the record rule reads them: each number by
// its class, the first that is no integer as bad and what follows unread,
// text after the fourth number as bad.
void MarkNumberLine(const ExplainedLine& line, const description::NumberReading& reading,
                    const table::ChannelRecord& carried, LinePieces& pieces) {
  const bool applied = line.kind == Kind::kRecord;
  table::ChannelRecord working = carried;
  for (std::size_t comma : reading.commas()) {
    pieces.MarkClean(comma, comma + 1, Piece(TextKind::kSeparator));
  }
  for (const description::NumberToken& token : reading.tokens()) {
    if (!token.value) {
      // An empty number: its blank, or the comma or end where it should stand.
      pieces.MarkClean(token.begin, std::max(token.end, token.begin + 1), Piece(TextKind::kBad));
      pieces.MarkClean(reading.unread_begin(), reading.unread_end(), Piece(TextKind::kIgnored));
      return;
    }
    KindRange piece = Piece(KindOf(description::Classify(*token.value)));
    piece.hexadecimal = token.hexadecimal;
    piece.not_applied = !applied;
    if (applied) {
      piece.repeats_carried = Repeats(*token.value, working);
      description::ApplyValue(*token.value, working);
    }
    pieces.MarkClean(token.begin, token.end, piece);
  }
  pieces.MarkClean(reading.unread_begin(), reading.unread_end(), Piece(TextKind::kBad));
}

}  // namespace

std::vector<KindRange> LineKinds(const ExplainedLine& line, const table::ChannelRecord& carried) {
  const description::NumberReading reading(line.text);
  const description::CleanLine& clean = reading.clean();
  LinePieces pieces(clean, line.text.size());
  if (line.kind == Kind::kOutside) {
    pieces.MarkRead(0, line.text.size(), Piece(TextKind::kOutside));
    return pieces.Ranges();
  }
  if (clean.comment_column() != 0) {
    const std::size_t begin = clean.comment_column() - 1;
    pieces.MarkRead(begin, begin + description::kCommentReach, Piece(TextKind::kComment));
  }
  const std::string_view text = clean.text();
  if (std::optional<description::KeyLine> key = description::SplitKeyLine(text)) {
    MarkKeyLine(line, text, *key, pieces);
  } else {
    MarkNumberLine(line, reading, carried, pieces);
  }
  return pieces.Ranges();
}

std::vector<KindRange> DescriptionKinds(std::string_view bytes) {
  return DescriptionKinds(bytes, ExplainDescription(bytes));
}

std::vector<KindRange> DescriptionKinds(std::string_view bytes,
                                        const std::vector<ExplainedLine>& lines) {
  std::vector<KindRange> ranges;
  auto add = [&](KindRange range) {
    // Blanks side by side are one piece; anything else keeps its own.
    if (!ranges.empty() && range.kind == TextKind::kBlank &&
        ranges.back().kind == TextKind::kBlank && ranges.back().end == range.begin) {
      ranges.back().end = range.end;
    } else {
      ranges.push_back(range);
    }
  };
  const std::size_t read_end = std::min(bytes.find(description::kCtrlZ), bytes.size());
  std::size_t position = 0;
  table::ChannelRecord carried;
  for (const ExplainedLine& line : lines) {
    if (line.kind == Kind::kOutside || position > read_end) {
      continue;
    }
    const std::size_t stored_end =
        std::min(bytes.substr(0, read_end).find('\n', position), read_end);
    const std::vector<KindRange> pieces = LineKinds(line, carried);
    if (line.kind == Kind::kRecord) {
      carried = line.record;
      carried.index = table::NextIndex(carried.index);
    }
    // The line as stored is the line as read with the CRs that chantab
    // drops: each CR is a blank of its own, and splits a piece around it.
    std::size_t read = 0;
    std::size_t piece = 0;
    std::size_t last_piece = pieces.size();  // of the byte before; none after a CR
    for (std::size_t i = position; i < stored_end; ++i) {
      if (bytes[i] == '\r') {
        add({i, i + 1});
        last_piece = pieces.size();
        continue;
      }
      while (piece < pieces.size() && pieces[piece].end <= read) {
        ++piece;
      }
      ++read;
      if (piece == pieces.size()) {  // never: the pieces cover the line
        add({i, i + 1});
      } else if (piece == last_piece) {
        ranges.back().end = i + 1;
      } else {
        KindRange range = pieces[piece];
        range.begin = i;
        range.end = i + 1;
        add(range);
      }
      last_piece = piece;
    }
    position = stored_end;
    if (position < read_end) {  // the LF
      add({position, position + 1});
      ++position;
    }
  }
  if (read_end < bytes.size()) {
    add({read_end, bytes.size(), TextKind::kOutside});
  }
  return ranges;
}

}  // namespace chantab::analysis
