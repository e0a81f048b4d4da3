// TNumEdit as a user types into it.
#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/NumEdit.h"
#include "testkit/ScriptedUi.h"
#include "testkit/UiDriver.h"

using namespace ui;
using testkit::UiDriver;

namespace {

// Types into a number box through the driver and checks its text, value, caret and beeps. SetUp
// places the box and a plain edit on a shown form and leaves the focus on the plain edit, so a
// test starts with the box unfocused. Focusing the box selects all its text, which is why the
// first key typed by TypeFresh replaces the old content. A comma separates the decimals and a dot
// groups the thousands. Refused keys are counted as the difference between two readings of the
// application's beep counter.
class NumEditTest : public testkit::UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    form = Create<TForm>(Application());
    num = new TNumEdit(form);
    num->Name = "NumEdit1";
    num->SetParent(form);
    other = new TEdit(form);
    other->Name = "Edit1";
    other->SetParent(form);
    form->Show();
    form->SetActiveControl(other);
  }
  // Focuses the box (all selected), then types.
  void TypeFresh(const std::string& keys) {
    UiDriver::Focus(*num);
    UiDriver::Type(*form, keys);
  }
  TForm* form = nullptr;
  TNumEdit* num = nullptr;
  TEdit* other = nullptr;
};

TEST_F(NumEditTest, UnfocusedBoxShowsTheNumberFormattedFocusedThePlainNumber) {
  num->SetValue(1234.5);
  EXPECT_EQ("1.234,50", num->DisplayText());
  num->ShowSeparator = false;
  EXPECT_EQ("1234,50", num->DisplayText());
  num->ShowSeparator = true;
  num->SetDecimals(0);
  EXPECT_EQ("1.235", num->DisplayText());
  // Setting 0 decimals has rounded the stored 1234.5 to 1235, so going up to 3 decimals gives
  // "1235,000" and not "1234,500". That focused text has 8 characters, the selection length
  // expected below.
  num->SetDecimals(3);
  UiDriver::Focus(*num);
  EXPECT_EQ("1235,000", num->DisplayText());
  EXPECT_EQ(0, num->SelStart());
  EXPECT_EQ(8, num->SelLength());
}

TEST_F(NumEditTest, TypedKeysMakeTheNumber) {
  struct Case {
    int decimals;
    const char* keys;
    const char* text;
    int beeps;
  };
  // In "1,2,3" the second comma puts the caret back after the first, "1,|2", so the 3 lands before
  // the 2 and gives "1,32". In "12,567" only the 7 is refused, hence one beep.
  const Case cases[] = {
      {2, "12.5", "12,5", 0},       // "." becomes the decimal separator
      {2, "12,567", "12,56", 1},    // a third decimal at the end is refused
      {2, "1a2", "12", 1},          // letters are refused
      {0, "12,3", "123", 1},        // no separator without decimals
      {2, "1,2,3", "1,32", 0},      // a second separator only moves the caret after the first
      {2, "-", "-", 0},             // all selected: "-" replaces the text
  };
  for (const Case& c : cases) {
    num->SetDecimals(c.decimals);
    num->SetValue(0);
    int before = Application()->BeepCount();
    TypeFresh(c.keys);
    EXPECT_EQ(c.text, num->Text()) << c.keys;
    EXPECT_EQ(c.beeps, Application()->BeepCount() - before) << c.keys;
    // Moves the focus away so that the next TypeFresh enters the box anew and finds everything
    // selected.
    form->SetActiveControl(other);
  }
}

TEST_F(NumEditTest, MinusTogglesTheSignKeepingTheCaret) {
  num->SetValue(12);
  UiDriver::Focus(*num);
  num->SetSelStart(2);  // "12|,00"
  // Adding the sign moves the caret from 2 to 3 and removing it moves it back to 2, so it stays
  // between the same two characters.
  UiDriver::Type(*form, "-");
  EXPECT_EQ("-12,00", num->Text());
  EXPECT_EQ(3, num->SelStart());
  UiDriver::Type(*form, "-");
  EXPECT_EQ("12,00", num->Text());
  EXPECT_EQ(2, num->SelStart());
  num->SetValue(0);
  num->SetSelStart(1);
  UiDriver::Type(*form, "-");
  EXPECT_EQ("0,00", num->Text());  // zero keeps no sign
}

TEST_F(NumEditTest, NothingLandsBeforeTheMinusSign) {
  num->SetValue(-5);
  UiDriver::Focus(*num);
  num->SetSelStart(0);
  int before = Application()->BeepCount();
  UiDriver::Type(*form, "7");
  EXPECT_EQ("-5,00", num->Text());
  EXPECT_EQ(1, Application()->BeepCount() - before);
}

TEST_F(NumEditTest, FullDecimalPartReplacesInsteadOfGrowing) {
  num->SetValue(1.25);
  UiDriver::Focus(*num);
  num->SetSelStart(2);  // "1,|25"
  // The 9 goes in at the caret and the last digit drops off: "1,925" is cut to "1,92". Overwriting
  // the 2 would have given "1,95".
  UiDriver::Type(*form, "9");
  EXPECT_EQ("1,92", num->Text());
  // Backspace inside a full decimal part deletes one character only.
  num->SetText("1,25");
  num->SetSelStart(3);  // "1,2|5"
  UiDriver::Key(*form, VK_BACK);
  EXPECT_EQ("1,5", num->Text());
  // The separator typed before more than Decimals characters cuts the rest.
  num->SetText("123456");
  num->SetSelStart(3);
  // The comma splits "123|456" into "123,456", and the decimal limit of 2 cuts that to "123,45".
  UiDriver::Type(*form, ",");
  EXPECT_EQ("123,45", num->Text());
}

TEST_F(NumEditTest, ValueReadsTheDigitsAndTheFirstSeparator) {
  struct Case {
    const char* text;
    long double value;
  };
  // Letters and grouping dots are skipped, and a second comma is ignored while its digits still
  // count, so "1,2,3" reads as 1.23. "NumEdit1" is the Name given in SetUp; text equal to it reads
  // as 0 although it contains a digit.
  for (Case c : {Case{"a1b2,3c", 12.3L}, Case{"-1.234,5", -1234.5L}, Case{"", 0}, Case{"NumEdit1", 0},
                 Case{"1,2,3", 1.23L}}) {
    num->SetText(c.text);
    EXPECT_NEAR(static_cast<double>(c.value), static_cast<double>(num->Value()), 1e-9) << c.text;
  }
}

TEST_F(NumEditTest, LeavingOutOfRangeKeepsTheFocusAndCallsOnOutOfRange) {
  num->MinValue = 1;
  num->MaxValue = 10;
  int calls = 0;
  num->OnOutOfRange = [&](TObject*) { ++calls; };
  int exits = 0;
  num->OnExit = [&](TObject*) { ++exits; };
  TypeFresh("11");
  // 11 is above the maximum of 10, so the range check stops the move before OnExit can run.
  UiDriver::Key(*form, VK_TAB);
  EXPECT_EQ(num, form->ActiveControl());
  EXPECT_EQ(1, calls);
  EXPECT_EQ(0, exits);
  EXPECT_EQ(2, num->SelLength());  // all selected for retyping
  // The two selected characters are replaced by "10". It equals MaxValue and is accepted, so the
  // upper limit is inclusive.
  UiDriver::Type(*form, "10");
  UiDriver::Key(*form, VK_TAB);
  EXPECT_EQ(other, form->ActiveControl());
  EXPECT_EQ(1, exits);
  // Without a handler the failure beeps.
  num->OnOutOfRange = nullptr;
  int before = Application()->BeepCount();
  // 0 is below the minimum of 1. The count was read before typing, so the single beep comes from
  // leaving and typing the digit adds none.
  TypeFresh("0");
  UiDriver::Key(*form, VK_TAB);
  EXPECT_EQ(num, form->ActiveControl());
  EXPECT_EQ(1, Application()->BeepCount() - before);
}

TEST_F(NumEditTest, FirstClickSelectsAll) {
  num->SetValue(42);
  UiDriver::Click(*num);
  EXPECT_EQ(num, form->ActiveControl());
  EXPECT_EQ("42,00", num->SelText());
}

}  // namespace
