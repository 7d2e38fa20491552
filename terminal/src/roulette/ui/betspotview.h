#pragma once

#include <QString>
#include <QWidget>

namespace tarvo {

// What one bet spot shows: the highlight of a pressed or blinking number, the zero cells' text,
// and the staked amount on a chip. Repaints only when what it shows changes.
class BetSpotView : public QWidget {
public:
    // `text`: "0" / "00" on the zero cells, else empty.
    explicit BetSpotView(QString text = {}, QWidget *parent = nullptr);

    void setAmount(int amount);
    void setHighlighted(bool highlighted);
    // > 0: the amount text is scaled down to fit this height.
    void setAmountFitHeight(double height);
    int amount() const { return amount_; }
    bool isHighlighted() const { return highlighted_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString text_;
    double amountFitHeight_ = 0;
    int amount_ = 0;
    bool highlighted_ = false;
};

} // namespace tarvo
