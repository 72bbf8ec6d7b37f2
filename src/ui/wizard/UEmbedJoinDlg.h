#pragma once

#include "UEmbedding.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;

// "Join by Hand": a table the source table's rows embed over columns no foreign key declares.
// The join is typed as "parent column = child column" pairs, comma separated; OK closes only
// a complete one.
class TEmbedJoinDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TEmbedJoinDlg(QWidget *parent = nullptr);

    // The embedding typed; valid once the dialog was accepted.
    TEmbedding Embedding() const;
    // Shows why OK is refused.
    std::function<void(QWidget *parent, const QString &text)> OnRefused;

private:
    // Empty when the typed texts make an embedding.
    QString problem() const;

    QLineEdit *m_table = nullptr;
    QLineEdit *m_join = nullptr;
    QComboBox *m_kind = nullptr;
    QLineEdit *m_field = nullptr;
};
