#pragma once

#include <QWidget>

class QLabel;

// The splash window of the start-up: a small borderless window listing the last steps.
class TfS : public QWidget
{
    Q_OBJECT

public:
    explicit TfS(QWidget *parent = nullptr);

    // Appends the step (an empty name does nothing); at most eight lines stay shown.
    void AddStep(const QString &name);
    QStringList Lines() const { return m_lines; }

    static constexpr int MaxLines = 8;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_label = nullptr;
    QStringList m_lines;
};
