// What the keyboard and a screen reader need from every form of the program, read from the
// forms themselves: each field's label names the field (so that the reader announces it and
// its shortcut moves there), and each form with several fields states the order Tab walks
// them in, naming only widgets the form has. The walk that every drawn window passes
// (SaveScreenshot) is held here to what it must find.

#include "ScreenshotSupport.h"
#include "UAccessibleNames.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QXmlStreamReader>

#include <functional>
#include <vector>

namespace {

struct TFormLabel
{
    QString Name;
    QString Text;
    bool HasBuddy = false;
};

struct TForm
{
    QString File;
    QSet<QString> WidgetNames;
    int FieldCount = 0;
    std::vector<TFormLabel> Labels;
    QStringList TabStops;
    bool HasTabStops = false;
};

bool isField(const QString &widgetClass)
{
    static const QSet<QString> fields{
        "QLineEdit", "QComboBox",  "QSpinBox",  "QCheckBox",   "QRadioButton",  "QPlainTextEdit",
        "QTextEdit", "QTableView", "QTreeView", "QListWidget", "QDateTimeEdit", "QTableWidget"};
    return fields.contains(widgetClass);
}

TForm readForm(const QString &path)
{
    TForm form;
    form.File = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return form;
    }
    QXmlStreamReader xml(&file);
    // The element names from the root down to the current element, and for each open widget
    // the label it is (or nothing).
    QStringList elements;
    std::vector<int> openLabels;
    QString property;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QString name = xml.name().toString();
            const bool inWidget = !elements.isEmpty() && elements.last() == "widget";
            if (name == "widget") {
                const QString widgetClass = xml.attributes().value("class").toString();
                form.WidgetNames.insert(xml.attributes().value("name").toString());
                if (isField(widgetClass))
                    ++form.FieldCount;
                if (widgetClass == "QLabel") {
                    form.Labels.push_back({xml.attributes().value("name").toString(), {}, false});
                    openLabels.push_back(static_cast<int>(form.Labels.size()) - 1);
                } else {
                    openLabels.push_back(-1);
                }
            } else if (name == "property" && inWidget) {
                property = xml.attributes().value("name").toString();
                if (property == "buddy" && openLabels.back() >= 0)
                    form.Labels[static_cast<size_t>(openLabels.back())].HasBuddy = true;
            } else if (name == "string" && !elements.isEmpty() && elements.last() == "property" &&
                       property == "text" && elements.size() >= 2 &&
                       elements[elements.size() - 2] == "widget" && openLabels.back() >= 0) {
                form.Labels[static_cast<size_t>(openLabels.back())].Text = xml.readElementText();
                continue;
            } else if (name == "tabstops") {
                form.HasTabStops = true;
            } else if (name == "tabstop") {
                form.TabStops.append(xml.readElementText());
                continue;
            }
            elements.append(name);
        } else if (xml.isEndElement()) {
            if (elements.isEmpty())
                continue;
            if (elements.last() == "widget")
                openLabels.pop_back();
            elements.removeLast();
        }
    }
    if (xml.hasError())
        ADD_FAILURE() << path.toStdString() << ": " << xml.errorString().toStdString();
    return form;
}

std::vector<TForm> everyForm()
{
    std::vector<TForm> forms;
    QDirIterator files(TARVELOX_UI_SOURCE_DIR, {"*.ui"}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext())
        forms.push_back(readForm(files.next()));
    return forms;
}

} // namespace

TEST(TFormAccessibility, EveryFieldLabelNamesItsField)
{
    // These label values the form shows, not fields a user fills in.
    const QSet<QString> valueLabels{"lblNextRunCaption", "lblCurrent", "lblSessionCaption"};
    const std::vector<TForm> forms = everyForm();
    ASSERT_GT(forms.size(), 20u) << "the forms were not found under " << TARVELOX_UI_SOURCE_DIR;
    int fieldLabels = 0;
    for (const TForm &form : forms) {
        for (const TFormLabel &label : form.Labels) {
            // A field's label ends with a colon or carries a shortcut letter ("&Host"; "&&" is
            // a plain ampersand), which without a buddy would lead nowhere.
            const bool shortcut = label.Text.count('&') > label.Text.count("&&") * 2;
            if (!(label.Text.trimmed().endsWith(':') || shortcut) ||
                valueLabels.contains(label.Name))
                continue;
            ++fieldLabels;
            EXPECT_TRUE(label.HasBuddy)
                << form.File.toStdString() << ": " << label.Name.toStdString() << " \""
                << label.Text.toStdString() << "\" names no field";
        }
    }
    // The forms' field labels were found at all.
    EXPECT_GT(fieldLabels, 40);
}

TEST(TFormAccessibility, FormsWithSeveralFieldsStateTheirTabOrder)
{
    for (const TForm &form : everyForm()) {
        if (form.FieldCount > 1) {
            EXPECT_TRUE(form.HasTabStops) << form.File.toStdString() << " has " << form.FieldCount
                                          << " fields and no tab order";
        }
        // A renamed widget would silently drop out of the order.
        for (const QString &stop : form.TabStops)
            EXPECT_TRUE(form.WidgetNames.contains(stop))
                << form.File.toStdString() << ": the tab order names " << stop.toStdString()
                << ", which the form does not have";
    }
}

namespace {

// A window with a stack of two pages and two tabs: the second page and the second tab do not
// show.
struct TPagedWindow
{
    TPagedWindow()
    {
        auto *layout = new QVBoxLayout(&Window);
        auto *pages = new QStackedWidget(&Window);
        pages->setObjectName("pages");
        layout->addWidget(pages);
        auto *front = new QWidget;
        auto *frontLayout = new QVBoxLayout(front);
        ShownButton = new QPushButton("&Shown", front);
        frontLayout->addWidget(ShownButton);
        pages->addWidget(front);
        auto *behind = new QWidget;
        auto *behindLayout = new QVBoxLayout(behind);
        IconButton = new QPushButton(behind);
        IconButton->setObjectName("btnIconBehind");
        behindLayout->addWidget(IconButton);
        Count = new QLabel(behind);
        Count->setObjectName("lblCountBehind");
        Count->setAccessibleName("Tables ticked");
        behindLayout->addWidget(Count);
        pages->addWidget(behind);
        auto *tabs = new QTabWidget(&Window);
        tabs->setAccessibleName("Parts");
        layout->addWidget(tabs);
        tabs->addTab(new QLabel("In front"), "Front");
        auto *back = new QWidget;
        auto *backLayout = new QVBoxLayout(back);
        Note = new QLineEdit(back);
        Note->setObjectName("edtNoteBehind");
        backLayout->addWidget(Note);
        auto *remark = new QLineEdit(back);
        Caption = new QLabel("&Remark", back);
        Caption->setAccessibleName("Remark of the part");
        Caption->setBuddy(remark);
        backLayout->addWidget(Caption);
        backLayout->addWidget(remark);
        tabs->addTab(back, "Back");
        NameComposites(&Window);
        Window.show();
    }

    QWidget Window;
    QPushButton *ShownButton = nullptr;
    QPushButton *IconButton = nullptr;
    QLabel *Count = nullptr;
    QLineEdit *Note = nullptr;
    QLabel *Caption = nullptr;
};

} // namespace

TEST(TFormAccessibility, TheWalkFindsUnnamedControlsOnPagesAndTabsNotShowing)
{
    TPagedWindow paged;
    ASSERT_FALSE(paged.IconButton->isVisible());
    ASSERT_FALSE(paged.Note->isVisible());
    const QString unnamed = UnnamedFocusableObjects(&paged.Window).join(", ");
    EXPECT_TRUE(unnamed.contains("btnIconBehind")) << unnamed.toStdString();
    EXPECT_TRUE(unnamed.contains("edtNoteBehind")) << unnamed.toStdString();

    paged.IconButton->setAccessibleName("Add a table");
    paged.Note->setAccessibleName("Note");
    EXPECT_EQ(UnnamedFocusableObjects(&paged.Window), QStringList());
}

TEST(TFormAccessibility, TheWalkFindsLabelsThatDoNotReadTheValueTheyShow)
{
    struct Case
    {
        const char *name;
        std::function<void(QLabel &)> show;
        bool hiding;
    };
    const std::vector<Case> cases{
        {"the text set beside a fixed name", [](QLabel &label) { label.setText("3 of 6 ticked"); },
         true},
        {"the value shown through SetValueText",
         [](QLabel &label) { SetValueText(label, "3 of 6 ticked"); }, false},
        {"the value as the name",
         [](QLabel &label) {
             label.setText("3 of 6 ticked");
             label.setAccessibleName("3 of 6 ticked");
         },
         false},
        {"no name of its own",
         [](QLabel &label) {
             label.setAccessibleName(QString());
             label.setText("3 of 6 ticked");
         },
         false},
        {"no value yet", [](QLabel &) {}, false},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        TPagedWindow paged;
        item.show(*paged.Count);
        const QStringList hiding = LabelsHidingTheirText(&paged.Window);
        EXPECT_EQ(hiding.join("; ").contains("lblCountBehind"), item.hiding)
            << hiding.join("; ").toStdString();
        // A caption named otherwise than it reads names its buddy: it hides nothing.
        EXPECT_FALSE(hiding.join("; ").contains("Remark")) << hiding.join("; ").toStdString();
    }
    // Shown again with another value, the label reads the new one.
    TPagedWindow paged;
    SetValueText(*paged.Count, "3 of 6 ticked");
    SetValueText(*paged.Count, "4 of 6 ticked");
    EXPECT_EQ(paged.Count->accessibleDescription(), "4 of 6 ticked");
    EXPECT_EQ(paged.Count->accessibleName(), "Tables ticked");
}
