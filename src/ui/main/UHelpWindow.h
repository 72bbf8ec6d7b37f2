#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace Ui {
class THelpWindow;
}

// The program's help: pages shipped inside the program, a list of topics beside them. A topic
// is a page's path below the help folder without ".md", e.g. "logon/mysql_logon"; "index" is
// the contents.
class THelpWindow : public QWidget
{
    Q_OBJECT
public:
    explicit THelpWindow(QWidget *parent = nullptr);
    ~THelpWindow() override;

    // An unknown topic shows the contents.
    void ShowTopic(const QString &topic);
    QString CurrentTopic() const;

    // Every topic, in the order of the list.
    static QStringList Topics();
    static QString TopicUrl(const QString &topic);

private:
    void sourceChanged(const QUrl &url);
    static QString topicOf(const QUrl &url);

    std::unique_ptr<Ui::THelpWindow> m_ui;
};
