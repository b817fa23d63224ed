/*
 * Checks the dual wrapper that stores narrow text and also takes UTF-16 text through the UTF-8
 * converter, using two policies written here. One policy throws its own exception from Validate;
 * the other only reports a position and error information, and the wrapper then throws the
 * policy's TError. The tests show that construction, Set, assignment and SetWide all throw before
 * the stored text changes, that the last exception is recorded, and that a default value is empty
 * while copies stay independent.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Include/Cpp/StringUtils/StringValidators.h"
#include "Include/Cpp/StringUtils/Unicode.h"

// Two refusing policies, one of each shape the template accepts, to show that
// a refused text is reported with the policy's exception and never stored.
namespace TestPolicies {

DECLARE_EXCEPTION_CLASS(ENoDigitError, "TestPolicies::ENoDigitError");

// Refuses digits through Validate, as the XML name and value policies do.
class TNoDigitValidator {
public:
  // Gives the index of the first digit or -1 when there is none; "name1" gives 4.
  static std::int32_t FindInvalidPosition(const std::string& Text) {
    const auto Position = Text.find_first_of("0123456789");
    return Position == std::string::npos ? -1 : std::int32_t(Position);
  }
  static void Validate(const std::string& Text) {
    if (FindInvalidPosition(Text) != -1)
      THROW_EXCEPTION(ENoDigitError, "The text contains digits", "TNoDigitValidator::Validate");
  }
};

// Refuses a "?" through FindInvalidPosition and GetErrorInfo, as the UTF-8
// validator would.
class TNoQuestionValidator {
public:
  using TError = Unicode::EUnicodeError;
  static std::int32_t FindInvalidPosition(const std::string& Text) {
    const auto Position = std::find(Text.begin(), Text.end(), '?');
    return Position == Text.end() ? -1 : std::int32_t(Position - Text.begin());
  }
  // The message carries the refused text, so "what?" yields "Question mark in what?", which the
  // second test compares with what().
  static Exceptions::TExceptionInfo GetErrorInfo(const std::string& Text) {
    return EXCEPTION_INFO("Question mark in " + Text, "TNoQuestionValidator::GetErrorInfo");
  }
};

} // namespace TestPolicies

using TNoDigitText = Wrappers::TStringValidatorDualWrapper<
    std::string, std::u16string, Unicode::TUnicodeUTF8Converter, TestPolicies::TNoDigitValidator>;
using TNoQuestionText = Wrappers::TStringValidatorDualWrapper<std::string, std::u16string,
                                                              Unicode::TUnicodeUTF8Converter,
                                                              TestPolicies::TNoQuestionValidator>;

TEST(StringValidators, ValidatePolicyRefusesBeforeAnythingIsStored) {
  EXPECT_EQ(TNoDigitText("name").Get(), "name");
  EXPECT_THROW(TNoDigitText("name1"), TestPolicies::ENoDigitError);
  EXPECT_THROW(TNoDigitText(std::string("7")), TestPolicies::ENoDigitError);
  EXPECT_THROW(TNoDigitText(u"x9"), TestPolicies::ENoDigitError);

  TNoDigitText Value("kept");
  // Each refused Set, assignment or SetWide leaves the earlier value "kept" in place.
  EXPECT_THROW(Value.Set("lost 1"), TestPolicies::ENoDigitError);
  EXPECT_EQ(Value.Get(), "kept");
  EXPECT_THROW(Value = std::string("lost 2"), TestPolicies::ENoDigitError);
  EXPECT_EQ(Value.Get(), "kept");
  EXPECT_THROW(Value.SetWide(u"lost 3"), TestPolicies::ENoDigitError);
  EXPECT_EQ(Value.Get(), "kept");
  // The last recorded exception is the one from SetWide, named by the string given to
  // DECLARE_EXCEPTION_CLASS.
  EXPECT_EQ(Exceptions::GetLastExceptionInfo().GetExceptionName(), "TestPolicies::ENoDigitError");
}

TEST(StringValidators, FindInvalidPositionPolicyThrowsItsErrorWithItsInformation) {
  EXPECT_EQ(TNoQuestionText("fine").Get(), "fine");
  try {
    TNoQuestionText Refused("what?");
    FAIL() << "a refused text was stored: " << Refused.Get();
  } catch (const Unicode::EUnicodeError& Error) {
    EXPECT_STREQ(Error.what(), "Question mark in what?");
  }
  const auto& Info = Exceptions::GetLastExceptionInfo();
  EXPECT_EQ(Info.GetExceptionName(), "Unicode::EUnicodeError");
  EXPECT_EQ(Info.GetFunction(), "TNoQuestionValidator::GetErrorInfo");
  // The file comes from where EXCEPTION_INFO expanded, inside GetErrorInfo in this test source,
  // written without its extension.
  EXPECT_EQ(Info.GetFile(), "tests/StringUtils/StringValidatorsTest");
  EXPECT_EQ(Exceptions::GetLastThrowRecord().TypeName, "Unicode::EUnicodeError");

  TNoQuestionText Value("kept");
  EXPECT_THROW(Value.Set("?"), Unicode::EUnicodeError);
  EXPECT_EQ(Value.Get(), "kept");
}

TEST(StringValidators, DefaultValueIsEmptyAndCopiesAreValues) {
  TNoDigitText Empty;
  EXPECT_TRUE(Empty.IsEmpty());
  TNoDigitText First("one");
  // Copy is taken before First changes and still reads "one", so a copy holds its own text.
  TNoDigitText Copy = First;
  First.Set("two");
  EXPECT_EQ(Copy.Get(), "one");
  EXPECT_EQ(First.Get(), "two");
  Copy = First;
  EXPECT_EQ(Copy, First);
}
