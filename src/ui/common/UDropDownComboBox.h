#pragma once

#include <QComboBox>

#include <functional>

// A drop-down whose owner may fill the list before it opens: when the filler answers false, the
// list stays closed until the owner calls ShowFilledPopup (a list read from a server arrives
// later, off the GUI thread).
class TDropDownComboBox : public QComboBox
{
    Q_OBJECT
public:
    using TFiller = std::function<bool()>;

    explicit TDropDownComboBox(QWidget *parent = nullptr);

    void SetFiller(TFiller filler) { m_filler = std::move(filler); }
    void showPopup() override;
    void ShowFilledPopup();

protected:
    // An editable list's line takes the list's name.
    void showEvent(QShowEvent *event) override;

private:
    TFiller m_filler;
};
