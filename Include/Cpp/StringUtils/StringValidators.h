#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <utility>

#include "Include/Cpp/Errors/Exceptions.h"

namespace Wrappers {

// A text value held as a narrow string that has passed a validator policy.
//
// TConverter names the conversion pair between the narrow and the wide form:
//   static TWide ToWide(const TNarrow&);  static TNarrow ToNarrow(const TWide&);
// TValidator decides whether a text may be stored, in one of two shapes:
//   static void Validate(const TNarrow&)  throws when it refuses the text; or
//   static std::int32_t FindInvalidPosition(const TNarrow&)  (-1: nothing invalid),
//   static Exceptions::TExceptionInfo GetErrorInfo(const TNarrow&) and
//   using TError = <exception class>  raised with that information.
// A refused text is never stored: the object is not built, or keeps its value.
template <class TNarrowString, class TWideString, class TConverter, class TValidator>
class TValidatorDualWrapper {
public:
  using TNarrow = TNarrowString;
  using TWide = TWideString;

  // The empty text; it is not put to the validator.
  TValidatorDualWrapper() = default;
  TValidatorDualWrapper(TNarrow Value) : MValue(Checked(std::move(Value))) {}
  TValidatorDualWrapper(const typename TNarrow::value_type* Value)
      : MValue(Checked(TNarrow(Value))) {}
  explicit TValidatorDualWrapper(const TWide& Value)
      : MValue(Checked(TConverter::ToNarrow(Value))) {}

  void Set(TNarrow Value) { MValue = Checked(std::move(Value)); }
  void SetWide(const TWide& Value) { MValue = Checked(TConverter::ToNarrow(Value)); }

  const TNarrow& Get() const { return MValue; }
  operator const TNarrow&() const { return MValue; }
  TWide GetWide() const { return TConverter::ToWide(MValue); }
  bool IsEmpty() const { return MValue.empty(); }

  // Values compare and order by the bytes of the narrow text.
  friend bool operator==(const TValidatorDualWrapper& First,
                         const TValidatorDualWrapper& Second) = default;
  friend std::strong_ordering operator<=>(const TValidatorDualWrapper& First,
                                          const TValidatorDualWrapper& Second) {
    const int Order = First.MValue.compare(Second.MValue);
    return Order < 0 ? std::strong_ordering::less
                     : (Order > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
  }

private:
  static TNarrow Checked(TNarrow Value) {
    if constexpr (requires { TValidator::Validate(Value); }) {
      TValidator::Validate(Value);
    } else if (TValidator::FindInvalidPosition(Value) != -1) {
      using TError = typename TValidator::TError;
      const Exceptions::TExceptionInfo Info(TValidator::GetErrorInfo(Value));
      TError Error(Info);
      Exceptions::RecordThrow(TError::ClassName, Info.GetFile(), Info.GetLine());
      throw Error;
    }
    return Value;
  }

  TNarrow MValue;
};

// The form in which the system uses validated texts.
template <class TNarrowString, class TWideString, class TConverter, class TValidator>
class TStringValidatorDualWrapper
    : public TValidatorDualWrapper<TNarrowString, TWideString, TConverter, TValidator> {
  using TBase = TValidatorDualWrapper<TNarrowString, TWideString, TConverter, TValidator>;

public:
  using TBase::TBase;
  TStringValidatorDualWrapper() = default;
};

} // namespace Wrappers
