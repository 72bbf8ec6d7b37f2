/*
 * Builds the Join by Hand dialog, with a table, the join pairs, a kind and a field laid out in a
 * form, and turns what was typed into an embedding. OK first runs problem: the dialog accepts only
 * when that returns empty, and otherwise hands the text to OnRefused, when one is set. Embedding
 * parses the same texts that problem checks, so it should be read once the dialog was accepted.
 */
#include "UEmbedJoinDlg.h"

#include "UEmbedGridModel.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit *addLine(QFormLayout &form, const QString &label, const char *name,
                   const QString &placeholder = QString())
{
    // The widgets are made on the form's host, which owns them; the caption's buddy lets its "&"
    // shortcut move focus to the edit.
    auto *edit = new QLineEdit(form.parentWidget());
    edit->setObjectName(name);
    edit->setPlaceholderText(placeholder);
    auto *caption = new QLabel(label, form.parentWidget());
    caption->setBuddy(edit);
    form.addRow(caption, edit);
    return edit;
}

} // namespace

TEmbedJoinDlg::TEmbedJoinDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName("EmbedJoinDlg");
    setWindowTitle(tr("Join by Hand"));
    auto *layout = new QVBoxLayout(this);
    auto *help = new QLabel(tr("Rows of a table that no foreign key joins to this one: name the "
                               "table and the columns that join them."),
                            this);
    help->setWordWrap(true);
    layout->addWidget(help);
    // The rows' widgets are made on the host of the form.
    auto *host = new QWidget(this);
    auto *form = new QFormLayout(host);
    form->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(host);
    m_table = addLine(*form, tr("&Table"), "edtEmbedTable");
    m_join = addLine(*form, tr("&Join (this table = embedded table)"), "edtEmbedJoin",
                     tr("id = order_id, ..."));
    m_kind = new QComboBox(host);
    m_kind->setObjectName("cbbEmbedKind");
    m_kind->addItems(TEmbedGridModel::KindTexts());
    auto *kindLabel = new QLabel(tr("&Kind"), host);
    kindLabel->setBuddy(m_kind);
    form->addRow(kindLabel, m_kind);
    m_field = addLine(*form, tr("&Field"), "edtEmbedField", tr("the table's name"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
                                         Qt::Horizontal, this);
    buttons->setObjectName("bbxEmbedJoin");
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        const QString text = problem();
        if (text.isEmpty()) {
            accept();
            return;
        }
        // With no OnRefused set, a refused OK shows nothing and the dialog stays open.
        if (OnRefused)
            OnRefused(this, text);
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

TEmbedding TEmbedJoinDlg::Embedding() const
{
    TEmbedding embedding;
    const QString table = m_table->text().trimmed();
    // Only a dot after the first character splits the schema off, at the first dot: "sales.orders"
    // gives schema "sales" and table "orders", "a.b.c" gives schema "a" and table "b.c", and
    // ".orders" stays a table named ".orders".
    const qsizetype dot = table.indexOf('.');
    if (dot > 0) {
        embedding.Schema = table.left(dot).toStdString();
        embedding.Table = table.mid(dot + 1).toStdString();
    } else {
        embedding.Table = table.toStdString();
    }
    // The kind follows the combo's position in KindTexts: index 1 is ManyToOne, any other index
    // OneToMany.
    embedding.Kind = m_kind->currentIndex() == 1 ? TEmbedKind::ManyToOne : TEmbedKind::OneToMany;
    // Empty pieces are skipped, and pieces without exactly one "=" are dropped here: "id =
    // order_id, a=b" gives parent columns id and a, and child columns order_id and b.
    for (const QString &pair : m_join->text().split(',', Qt::SkipEmptyParts)) {
        const QStringList sides = pair.split('=');
        if (sides.size() != 2)
            continue;
        embedding.ParentColumns.Add(sides[0].trimmed().toStdString());
        embedding.ChildColumns.Add(sides[1].trimmed().toStdString());
    }
    const QString field = m_field->text().trimmed();
    // An empty field falls back to the table's name without its schema, the same name
    // ProposedField gives.
    embedding.Field = field.isEmpty() ? embedding.Table : field.toStdString();
    return embedding;
}

QString TEmbedJoinDlg::problem() const
{
    if (m_table->text().trimmed().isEmpty())
        return tr("Please name the table to embed.");
    const QStringList pairs = m_join->text().split(',', Qt::SkipEmptyParts);
    if (pairs.isEmpty())
        return tr("Please name the join: a column of this table, \"=\", a column of the "
                  "embedded table; pairs separated by commas.");
    for (const QString &pair : pairs) {
        const QStringList sides = pair.split('=');
        // Each pair needs exactly one "=" with a name on both sides; "id =" or "a=b=c" is refused
        // and quoted back in the message.
        if (sides.size() != 2 || sides[0].trimmed().isEmpty() || sides[1].trimmed().isEmpty())
            return tr("The join \"%1\" is not of the form \"column = column\".")
                .arg(pair.trimmed());
    }
    return QString();
}
