#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Faultpost {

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
  static TFatalText Of(std::string_view Offered);

  // Appends a text of its own.
  TFatalText& operator+=(std::string Own);
  // Appends a view of Offered, which must stay while the report runs.
  TFatalText& Take(std::string_view Offered);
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
