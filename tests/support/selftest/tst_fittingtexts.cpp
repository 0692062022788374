#include "FittingTexts.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

using namespace Qt::StringLiterals;

// The check the window tests run at their screenshots finds texts wider than their widgets.
class TstFittingTexts : public QObject
{
    Q_OBJECT

private slots:
    void findsWhatIsCut()
    {
        QWidget window;
        auto *fits = new QLabel(u"Zaměstnanci"_s, &window);
        auto *cut = new QLabel(u"Zaměstnanci"_s, &window);
        auto *wrapped = new QLabel(u"Zaměstnanci a cizí strávníci"_s, &window);
        wrapped->setWordWrap(true);
        auto *button = new QPushButton(u"Uložení a tisk účtenky"_s, &window);
        auto *box = new QCheckBox(u"Vynechat strávníky s chybným osobním číslem"_s, &window);
        fits->setGeometry(0, 0, 300, 20);
        cut->setGeometry(0, 20, 30, 20);
        wrapped->setGeometry(0, 40, 30, 60);
        button->setGeometry(0, 100, 40, 24);
        box->setGeometry(0, 130, 60, 20);
        window.resize(320, 200);
        window.show();
        const QStringList found = ClippedTexts(&window);
        QCOMPARE(found.size(), 3);
        QVERIFY(found.at(0).startsWith(u"QLabel „Zaměstnanci“"_s));
        QVERIFY(found.at(1).startsWith(u"QPushButton"_s));
        QVERIFY(found.at(2).startsWith(u"QCheckBox"_s));
        cut->resize(300, 20);
        button->resize(300, 24);
        box->resize(box->sizeHint());
        QCOMPARE(ClippedTexts(&window), QStringList());
    }
};

QTEST_MAIN(TstFittingTexts)
#include "tst_fittingtexts.moc"
