#include "UMainForm.h"

#include "UExceptionStat.h"

#include <QApplication>
#include <QMessageBox>

namespace {

class TTarveloxApplication : public QApplication
{
public:
    TTarveloxApplication(int &argc, char **argv, TExceptionHandler handler)
        : QApplication(argc, argv), m_handler(std::move(handler))
    {
    }

    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception &error) {
            if (m_handler)
                m_handler(error.what());
        }
        return false;
    }

private:
    TExceptionHandler m_handler;
};

} // namespace

TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent)
{
    setObjectName("MainForm");
    setWindowTitle("Tarvelox");
    resize(1000, 700);
}

int RunMainWindow(const std::string &executablePath, TExceptionHandler handler)
{
    std::string program = executablePath.empty() ? std::string("tarvelox") : executablePath;
    int argc = 1;
    char *argv[] = {program.data(), nullptr};
    TTarveloxApplication application(argc, argv, std::move(handler));
    QApplication::setApplicationName("Tarvelox");
    TExceptionStat::SetErrorDialog([](const std::string &message) {
        QMessageBox::critical(QApplication::activeWindow(), "Error",
                              QString::fromStdString(message));
    });
    TMainForm mainForm;
    mainForm.show();
    const int result = QApplication::exec();
    TExceptionStat::SetErrorDialog(nullptr);
    return result;
}
