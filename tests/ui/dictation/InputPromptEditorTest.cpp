#include "ui/dictation/InputPromptEditor.h"
#include "support/ActionButtonLook.h"
#include "support/FindWidget.h"
#include "support/KitFixture.h"
#include "support/PixelProbe.h"
#include "support/WidgetScreenshot.h"
#include "ui/dictation/PlainTextField.h"
#include "ui/kit/ActionButton.h"
#include "ui/kit/KitLabel.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

namespace {

class InputPromptEditorTest : public KitFixture
{
public:
    // An editor of `value`, on screen, that records what it saves.
    InputPromptEditor& open(const QString& value)
    {
        editor = std::make_unique<InputPromptEditor>(value, [this](const QString& text) { saved.append(text); });
        editor->resize(300, editor->sizeHint().height());
        editor->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        QApplication::processEvents();
        return *editor;
    }

    PlainTextField* field() const
    {
        return find<PlainTextField>(editor.get(), QStringLiteral("input.style.instructions"));
    }
    ActionButton* saveButton() const { return find<ActionButton>(editor.get(), QStringLiteral("input.style.save")); }
    // The text in the editor.
    QString draft() const { return field()->toPlainText(); }

    // Types as the user does, at the end of the draft.
    void type(const QString& text)
    {
        PlainTextField* field = this->field();
        field->setFocus();
        field->moveCursor(QTextCursor::End);
        QTest::keyClicks(field, text);
    }

    // Pastes as the user does, at the cursor.
    void paste(const QString& text)
    {
        QApplication::clipboard()->setText(text);
        field()->paste();
    }

    QString counter() const { return find<KitLabel>(editor.get(), QStringLiteral("input.style.counter"))->text(); }
    bool canSave() const { return saveButton()->isEnabled(); }

    std::unique_ptr<InputPromptEditor> editor;
    QStringList saved;
};

// An empty saved text: an empty editor 88 high, "0/100", Save off; the core's texts around it.
TEST_F(InputPromptEditorTest, AnEmptySavedTextShowsAnEmptyEditor)
{
    open(QString());
    EXPECT_EQ(draft(), QString());
    EXPECT_EQ(counter(), QStringLiteral("0/100"));
    EXPECT_FALSE(canSave());
    EXPECT_EQ(find<KitLabel>(editor.get(), QStringLiteral("input.style.intro"))->text(),
              QStringLiteral("Tell me how you like to express yourself."));
    EXPECT_EQ(saveButton()->text(), QStringLiteral("Save"));
    EXPECT_TRUE(drawnAs(*saveButton(), ActionButtonLook::plain()));
    ASSERT_NE(field(), nullptr);
    EXPECT_EQ(field()->height(), 88);

    // The rounded surface reaches 12 past the editor (to the left edge), at the primary colour at 4 %.
    const QImage image = editor->grab().toImage();
    const QRect field = this->field()->geometry();
    // Between the intro and the surface.
    const QColor outside = image.pixelColor(field.center().x(), field.top() - 12 - 6);
    const QColor fill = over(Palette::primary(Appearance::light, 0.04), outside);
    EXPECT_TRUE(pixelNear(image, field.left() - 6, field.center().y(), fill, 2));
    EXPECT_FALSE(pixelNear(image, field.left() - 6, field.center().y(), outside, 3));
    screenshotsInLightAndDark(*editor, *source, QStringLiteral("prompt-editor-empty"), pageBackground);
}

// Typing makes a draft that can be saved; Save hands over the draft as it is, untrimmed.
TEST_F(InputPromptEditorTest, SaveHandsOverTheDraft)
{
    open(QStringLiteral("Friendly"));
    EXPECT_EQ(draft(), QStringLiteral("Friendly"));
    EXPECT_EQ(counter(), QStringLiteral("8/100"));
    type(QStringLiteral(", short "));
    EXPECT_EQ(counter(), QStringLiteral("16/100"));
    ASSERT_TRUE(canSave());
    screenshotsInLightAndDark(*editor, *source, QStringLiteral("prompt-editor-edited"), pageBackground);
    QTest::mouseClick(saveButton(), Qt::LeftButton);
    EXPECT_EQ(saved, QStringList{QStringLiteral("Friendly, short ")});
    EXPECT_EQ(draft(), QStringLiteral("Friendly, short ")) << "nothing changes until the value comes back";
    editor->setValue(QStringLiteral("Friendly, short "));
    EXPECT_FALSE(canSave());
    // The draft took the saved text over: it is unedited, and the next saved text replaces it.
    editor->setValue(QStringLiteral("Friendly"));
    EXPECT_EQ(draft(), QStringLiteral("Friendly"));
}

// Typing and deleting back to the saved text turns Save off again.
TEST_F(InputPromptEditorTest, DeletingBackToTheSavedTextTurnsSaveOff)
{
    open(QStringLiteral("Brief"));
    type(QStringLiteral("er"));
    EXPECT_TRUE(canSave());
    QTest::keyClick(field(), Qt::Key_Backspace);
    QTest::keyClick(field(), Qt::Key_Backspace);
    EXPECT_EQ(draft(), QStringLiteral("Brief"));
    EXPECT_FALSE(canSave());
}

// More than 100 scalars, pasted or typed, are cut to the first 100; exactly 100 stay whole.
TEST_F(InputPromptEditorTest, TheDraftKeepsAtMostOneHundredScalars)
{
    open(QString());
    QString long150;
    for (int i = 0; i < 150; ++i) {
        long150.append(QChar(u'a' + i % 26));
    }
    paste(long150);
    EXPECT_EQ(draft(), long150.left(100));
    EXPECT_EQ(counter(), QStringLiteral("100/100"));
    type(QStringLiteral("z"));
    EXPECT_EQ(draft(), long150.left(100)) << "a full draft takes no more";

    field()->clear();
    const QString exactly(100, QChar(u'x'));
    paste(exactly);
    EXPECT_EQ(draft(), exactly);
    EXPECT_EQ(counter(), QStringLiteral("100/100"));
}

// The limit counts scalars, not characters: 99 letters and a thumbs-up with a skin tone (two
// scalars, four UTF-16 units) keep the thumb whole and drop the tone.
TEST_F(InputPromptEditorTest, TheCutCountsScalarsAndMaySplitACharacter)
{
    open(QString());
    const QString letters(99, QChar(u'b'));
    paste(letters + QStringLiteral("👍🏽"));
    EXPECT_EQ(draft(), letters + QStringLiteral("👍"));
    EXPECT_EQ(counter(), QStringLiteral("100/100"));
}

// A draft canonically equal to the saved text (a decomposed é against a precomposed one) is no
// change.
TEST_F(InputPromptEditorTest, CanonicallyEqualTextsAreTheSame)
{
    open(QStringLiteral("é"));
    field()->setPlainText(QStringLiteral("e\u0301"));
    EXPECT_EQ(draft(), QStringLiteral("e\u0301"));
    EXPECT_FALSE(canSave());
    // The decomposed draft counts as unedited: a new saved text replaces it.
    editor->setValue(QStringLiteral("Calm"));
    EXPECT_EQ(draft(), QStringLiteral("Calm"));
}

// A new saved text replaces an unedited draft, and leaves an edited one; Save then compares with
// the new text.
TEST_F(InputPromptEditorTest, ANewValueReplacesOnlyAnUneditedDraft)
{
    open(QStringLiteral("Formal"));
    editor->setValue(QStringLiteral("Casual"));
    EXPECT_EQ(draft(), QStringLiteral("Casual"));
    EXPECT_FALSE(canSave());

    type(QStringLiteral(" and warm"));
    editor->setValue(QStringLiteral("Synced from elsewhere"));
    EXPECT_EQ(draft(), QStringLiteral("Casual and warm"));
    EXPECT_TRUE(canSave());
    // The draft is now measured against the newer text: taken back to the older one, it is still an
    // edit, which the next saved text leaves.
    for (int i = 0; i < 9; ++i) {
        QTest::keyClick(field(), Qt::Key_Backspace);
    }
    ASSERT_EQ(draft(), QStringLiteral("Casual"));
    editor->setValue(QStringLiteral("Synced again"));
    EXPECT_EQ(draft(), QStringLiteral("Casual"));
    EXPECT_TRUE(canSave());
    editor->setValue(QStringLiteral("Casual"));
    EXPECT_FALSE(canSave());
}

} // namespace
