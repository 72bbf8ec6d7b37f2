#pragma once

#include <QMdiArea>
#include <QString>

// The area of the main window's child windows. While it holds none it shows the program's mark
// and a hint at what to do next.
class TChildArea : public QMdiArea
{
    Q_OBJECT
public:
    explicit TChildArea(QWidget *parent = nullptr);

    void SetHint(const QString &hint);
    const QString &Hint() const { return m_hint; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_hint;
};
