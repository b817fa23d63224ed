#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Faultpost {

// A text offered to a report: a view of a known size, or a C string (an
// assertion's expression, an exception's what()), whose end is found only
// where a text takes it (Measured), after the road is taken. A null C
// string is an empty text.
class TOffered {
public:
  TOffered(std::string_view Text) : MData(Text.data()), MSize(Text.size()) {}
  TOffered(const std::string& Text) : MData(Text.data()), MSize(Text.size()) {}
  TOffered(const char* Text) : MData(Text != nullptr ? Text : ""), MSize(Unknown) {}

private:
  friend std::string_view Measured(const TOffered& Offered);
  static constexpr std::size_t Unknown = std::size_t(-1);
  const char* MData;
  std::size_t MSize;
};

// Offered as a view: a C string read up to its end in steps of 64 KiB, each
// of which counts as a step of the report that runs on the calling thread
// (Platform::MarkFatalReportProgress), so that a text of any size never
// holds the report's watch.
std::string_view Measured(const TOffered& Offered);

// A report's message as a road composes it: texts of its own and views of
// the texts it was offered, which stay while the report runs (a road never
// returns), so that none of those is copied, whatever its size. The report
// keeps of the whole what its file keeps, cut once in its middle, with one
// line that tells all that was left out.
class TFatalText {
public:
  TFatalText() = default;
  TFatalText(std::string Own);
  TFatalText(const char* Own);
  // A view of Offered alone.
  static TFatalText Of(const TOffered& Offered);

  // Appends a text of its own.
  TFatalText& operator+=(std::string Own);
  // Appends a view of Offered (Measured), which must stay while the report
  // runs.
  TFatalText& Take(const TOffered& Offered);
  // Appends views of the parts of Other, which must stay while the report runs.
  TFatalText& Take(const TFatalText& Other);
  // Appends Other, its own texts and its views.
  TFatalText& Append(TFatalText&& Other);

  // The parts in their order.
  const std::vector<std::string_view>& Parts() const { return MParts; }
  std::size_t Size() const;
  // The whole text, copied: for small texts and the tests.
  std::string Whole() const;

private:
  // Each in a place of its own: a view stays valid when the text moves.
  std::vector<std::unique_ptr<std::string>> MOwn;
  std::vector<std::string_view> MParts;
};

} // namespace Faultpost
