#include "ui/dictation/InputPromptEditor.h"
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

    // Types as the user does, at the end of the draft.
    void type(const QString& text)
    {
        PlainTextField* field = editor->editor();
        field->setFocus();
        field->moveCursor(QTextCursor::End);
        QTest::keyClicks(field, text);
    }

    // Pastes as the user does, at the cursor.
    void paste(const QString& text)
    {
        QApplication::clipboard()->setText(text);
        editor->editor()->paste();
    }

    QString counter() const { return editor->counterLabel()->text(); }
    bool canSave() const { return editor->saveButton()->isEnabled(); }

    std::unique_ptr<InputPromptEditor> editor;
    QStringList saved;
};

// An empty saved text: an empty editor 88 high, "0/100", Save off; the core's texts around it.
TEST_F(InputPromptEditorTest, AnEmptySavedTextShowsAnEmptyEditor)
{
    open(QString());
    EXPECT_EQ(editor->draft(), QString());
    EXPECT_EQ(counter(), QStringLiteral("0/100"));
    EXPECT_FALSE(canSave());
    EXPECT_EQ(editor->introLabel()->text(), QStringLiteral("Tell me how you like to express yourself."));
    EXPECT_EQ(editor->saveButton()->text(), QStringLiteral("Save"));
    EXPECT_FALSE(editor->saveButton()->isProminent());
    EXPECT_EQ(editor->editor()->objectName(), QStringLiteral("input.style.instructions"));
    EXPECT_EQ(editor->editor()->height(), 88);

    // The rounded surface reaches 12 past the editor (to the left edge), at the primary colour at 4 %.
    const QImage image = editor->grab().toImage();
    const QRect field = editor->editor()->geometry();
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
    EXPECT_EQ(editor->draft(), QStringLiteral("Friendly"));
    EXPECT_EQ(counter(), QStringLiteral("8/100"));
    type(QStringLiteral(", short "));
    EXPECT_EQ(counter(), QStringLiteral("16/100"));
    ASSERT_TRUE(canSave());
    screenshotsInLightAndDark(*editor, *source, QStringLiteral("prompt-editor-edited"), pageBackground);
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    EXPECT_EQ(saved, QStringList{QStringLiteral("Friendly, short ")});
    EXPECT_EQ(editor->draft(), QStringLiteral("Friendly, short ")) << "nothing changes until the value comes back";
    editor->setValue(QStringLiteral("Friendly, short "));
    EXPECT_FALSE(canSave());
    EXPECT_EQ(editor->loadedValue(), QStringLiteral("Friendly, short "));
}

// Typing and deleting back to the saved text turns Save off again.
TEST_F(InputPromptEditorTest, DeletingBackToTheSavedTextTurnsSaveOff)
{
    open(QStringLiteral("Brief"));
    type(QStringLiteral("er"));
    EXPECT_TRUE(canSave());
    QTest::keyClick(editor->editor(), Qt::Key_Backspace);
    QTest::keyClick(editor->editor(), Qt::Key_Backspace);
    EXPECT_EQ(editor->draft(), QStringLiteral("Brief"));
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
    EXPECT_EQ(editor->draft(), long150.left(100));
    EXPECT_EQ(counter(), QStringLiteral("100/100"));
    type(QStringLiteral("z"));
    EXPECT_EQ(editor->draft(), long150.left(100)) << "a full draft takes no more";

    editor->editor()->clear();
    const QString exactly(100, QChar(u'x'));
    paste(exactly);
    EXPECT_EQ(editor->draft(), exactly);
    EXPECT_EQ(counter(), QStringLiteral("100/100"));
}

// The limit counts scalars, not characters: 99 letters and a thumbs-up with a skin tone (two
// scalars, four UTF-16 units) keep the thumb whole and drop the tone.
TEST_F(InputPromptEditorTest, TheCutCountsScalarsAndMaySplitACharacter)
{
    open(QString());
    const QString letters(99, QChar(u'b'));
    paste(letters + QStringLiteral("👍🏽"));
    EXPECT_EQ(editor->draft(), letters + QStringLiteral("👍"));
    EXPECT_EQ(counter(), QStringLiteral("100/100"));
}

// A draft canonically equal to the saved text (a decomposed é against a precomposed one) is no
// change.
TEST_F(InputPromptEditorTest, CanonicallyEqualTextsAreTheSame)
{
    open(QStringLiteral("é"));
    editor->editor()->setPlainText(QStringLiteral("e\u0301"));
    EXPECT_EQ(editor->draft(), QStringLiteral("e\u0301"));
    EXPECT_FALSE(canSave());
    EXPECT_TRUE(InputPromptEditor::sameText(QStringLiteral("é"), QStringLiteral("e\u0301")));
}

// A new saved text replaces an unedited draft, and leaves an edited one; Save then compares with
// the new text.
TEST_F(InputPromptEditorTest, ANewValueReplacesOnlyAnUneditedDraft)
{
    open(QStringLiteral("Formal"));
    editor->setValue(QStringLiteral("Casual"));
    EXPECT_EQ(editor->draft(), QStringLiteral("Casual"));
    EXPECT_FALSE(canSave());

    type(QStringLiteral(" and warm"));
    editor->setValue(QStringLiteral("Synced from elsewhere"));
    EXPECT_EQ(editor->draft(), QStringLiteral("Casual and warm"));
    EXPECT_TRUE(canSave());
    EXPECT_EQ(editor->loadedValue(), QStringLiteral("Synced from elsewhere"));
    editor->setValue(QStringLiteral("Casual and warm"));
    EXPECT_FALSE(canSave());
}

} // namespace
