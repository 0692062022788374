/*
 * Tests how TNastaveniX moves option values between its items and Qt controls. Bind registers one
 * item per control, together with the kind of property to use. SetVCL copies each item's Value
 * into its control, converting the type where needed, and GetVCL reads each control back into a
 * value of that property's own type. A control that lacks the property raises TNastaveniError. The
 * last test runs the connection window's option through LoadConf, SetVCL, GetVCL and SaveConf
 * against seat storage in a temporary program folder.
 */
#include "app/OptionComponents.h"
#include "base/SeatFiles.h"
#include "app/TNastaveni.h"
#include "base/TProgram.h"
#include "data/TNastaveniX.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A small window of the controls options are bound to.
struct TWindow
{
    // Declared first so it is built before the initializers below take &form; each control is its
    // child, so destroying the window deletes them all.
    QWidget form;
    QLabel *label = new QLabel(&form);
    QPushButton *button = new QPushButton(&form);
    QGroupBox *group = new QGroupBox(&form);
    QCheckBox *check = new QCheckBox(&form);
    QComboBox *combo = new QComboBox(&form);
    QComboBox *editableCombo = new QComboBox(&form);
    QLineEdit *edit = new QLineEdit(&form);
    QSpinBox *spin = new QSpinBox(&form);
    QDoubleSpinBox *doubleSpin = new QDoubleSpinBox(&form);
    QPlainTextEdit *memo = new QPlainTextEdit(&form);

    // The combo gets three items so index 2 exists. The spin ranges are widened because QSpinBox
    // defaults to 0..99, which would clamp -17 and 300 in the tests below.
    TWindow()
    {
        combo->addItems({u"Online komunikace"_s, u"Přímá komunikace přes Grouter"_s,
                         u"Vzdálená komunikace IOterm"_s});
        editableCombo->setEditable(true);
        spin->setRange(-1000, 1000);
        doubleSpin->setRange(-1000, 1000);
    }

    // Each item is stored as stINI with an empty section and default, and names the property kind
    // that SetVCL and GetVCL use for its control.
    void Bind(TNastaveniX &component)
    {
        component.Add(u"Label"_s, TStoreType::stINI, {}, TVCLType::tv_Caption, {}, label);
        component.Add(u"Button"_s, TStoreType::stINI, {}, TVCLType::tv_Caption, {}, button);
        component.Add(u"Group"_s, TStoreType::stINI, {}, TVCLType::tv_Caption, {}, group);
        component.Add(u"Check"_s, TStoreType::stINI, {}, TVCLType::tv_Checked, {}, check);
        component.Add(u"Combo"_s, TStoreType::stINI, {}, TVCLType::tv_ItemIndex, {}, combo);
        component.Add(u"EditableCombo"_s, TStoreType::stINI, {}, TVCLType::tv_Text, {},
                      editableCombo);
        component.Add(u"Edit"_s, TStoreType::stINI, {}, TVCLType::tv_Text, {}, edit);
        component.Add(u"Spin"_s, TStoreType::stINI, {}, TVCLType::tv_Value, {}, spin);
        component.Add(u"DoubleSpin"_s, TStoreType::stINI, {}, TVCLType::tv_Value, {}, doubleSpin);
        component.Add(u"Memo"_s, TStoreType::stINI, {}, TVCLType::tv_Text, {}, memo);
        // An item without a control is left alone.
        component.Add(u"Unbound"_s, TStoreType::stINI, {}, TVCLType::tv_Text, u"beze změny"_s);
    }
};

} // namespace

class TstNastaveniXWidgets : public QObject
{
    Q_OBJECT

private slots:
    // Values are given in other types than the controls hold ("True" for a check, 12345 for a
    // text, "-17" for a spin value), so SetVCL must convert each one to its property's type.
    void setVclWritesEachControlsProperty()
    {
        TWindow w;
        TNastaveniX component;
        w.Bind(component);
        component.Item(u"Label"_s).Value = u"Nápis"_s;
        component.Item(u"Button"_s).Value = u"Uložit"_s;
        component.Item(u"Group"_s).Value = u" Server MySQL "_s;
        component.Item(u"Check"_s).Value = u"True"_s;
        component.Item(u"Combo"_s).Value = 2;
        component.Item(u"EditableCombo"_s).Value = u"vlastní"_s;
        component.Item(u"Edit"_s).Value = 12345;
        component.Item(u"Spin"_s).Value = u"-17"_s;
        component.Item(u"DoubleSpin"_s).Value = 2.5;
        component.Item(u"Memo"_s).Value = u"řádek 1\nřádek 2"_s;
        component.SetVCL();
        QCOMPARE(w.label->text(), u"Nápis"_s);
        QCOMPARE(w.button->text(), u"Uložit"_s);
        QCOMPARE(w.group->title(), u" Server MySQL "_s);
        QCOMPARE(w.check->isChecked(), true);
        QCOMPARE(w.combo->currentIndex(), 2);
        QCOMPARE(w.editableCombo->currentText(), u"vlastní"_s);
        QCOMPARE(w.edit->text(), u"12345"_s);
        QCOMPARE(w.spin->value(), -17);
        QCOMPARE(w.doubleSpin->value(), 2.5);
        QCOMPARE(w.memo->toPlainText(), u"řádek 1\nřádek 2"_s);
        QCOMPARE(component.AsString(u"Unbound"_s), u"beze změny"_s);
    }

    // The controls start away from their defaults, so the checks show that an empty string or a
    // null QVariant really resets them to false, index 0 and value 0.
    void emptyValuesSetFalseAndZero()
    {
        TWindow w;
        w.check->setChecked(true);
        w.combo->setCurrentIndex(2);
        w.spin->setValue(9);
        TNastaveniX component;
        w.Bind(component);
        component.Item(u"Check"_s).Value = u""_s;
        component.Item(u"Combo"_s).Value = u""_s;
        component.Item(u"Spin"_s).Value = QVariant();
        component.SetVCL();
        QCOMPARE(w.check->isChecked(), false);
        QCOMPARE(w.combo->currentIndex(), 0);
        QCOMPARE(w.spin->value(), 0);
    }

    // GetVCL stores each value in its property's own type; the check box comes back as
    // QVariant(true), not as a string.
    void getVclReadsValuesOfTheirKind()
    {
        TWindow w;
        TNastaveniX component;
        w.Bind(component);
        w.label->setText(u"Nápis"_s);
        w.group->setTitle(u"Skupina"_s);
        w.check->setChecked(true);
        w.combo->setCurrentIndex(1);
        w.editableCombo->setEditText(u"napsáno"_s);
        w.edit->setText(u"Provider=MSDASQL.1"_s);
        w.spin->setValue(300);
        w.doubleSpin->setValue(-1.25);
        w.memo->setPlainText(u"text"_s);
        component.GetVCL();
        QCOMPARE(component.Item(u"Label"_s).Value, QVariant(u"Nápis"_s));
        QCOMPARE(component.Item(u"Group"_s).Value, QVariant(u"Skupina"_s));
        QCOMPARE(component.Item(u"Check"_s).Value, QVariant(true));
        QCOMPARE(component.AsInteger(u"Combo"_s), 1);
        QCOMPARE(component.AsString(u"EditableCombo"_s), u"napsáno"_s);
        QCOMPARE(component.AsString(u"Edit"_s), u"Provider=MSDASQL.1"_s);
        QCOMPARE(component.AsInteger(u"Spin"_s), 300);
        QCOMPARE(component.Item(u"DoubleSpin"_s).Value.toDouble(), -1.25);
        QCOMPARE(component.AsString(u"Memo"_s), u"text"_s);
        QCOMPARE(component.AsString(u"Unbound"_s), u"beze změny"_s);
    }

    // One row per direction, so the same mismatch is checked for both SetVCL and GetVCL.
    void controlWithoutTheProperty_data()
    {
        QTest::addColumn<bool>("reading");
        QTest::newRow("SetVCL") << false;
        QTest::newRow("GetVCL") << true;
    }

    // A QLineEdit has no Checked property, so binding it as tv_Checked must throw, and the message
    // must name the item, the object name and class, the property kind and the store type.
    void controlWithoutTheProperty()
    {
        QFETCH(bool, reading);
        QLineEdit edit;
        edit.setObjectName(u"editBezDotace"_s);
        TNastaveniX component;
        component.Add(u"BezDotace"_s, TStoreType::stDAT, u"Options"_s, TVCLType::tv_Checked, true,
                      &edit);
        try {
            reading ? component.GetVCL() : component.SetVCL();
            // Reached only if neither call threw.
            QFAIL("no error for a control without the property");
        } catch (const TNastaveniError &error) {
            QCOMPARE(error.Message(),
                     u"Chyba pole \"BezDotace, editBezDotace(QLineEdit) [BezDotace, tv_Checked, "
                     "stDAT]\".\nKomponenta \"editBezDotace\"\nnemá zveřejněnou vlastnost "
                     "\"Checked\"."_s);
        }
        // A failed SetVCL leaves the default true, read as 1, while a failed GetVCL leaves the
        // item reading 0.
        QCOMPARE(component.AsInteger(u"BezDotace"_s), reading ? 0 : 1);
    }

    // The connection window's check box "Kódování UTF" shows true until the seat stores it.
    void connectionWindowCheckBox()
    {
        // The temporary folder becomes the program folder, so the seat's files are created there
        // and removed with it.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        TProgram::SetFolder(dir.path());
        QCheckBox utf(u"Kódování UTF"_s);
        TNastaveniX component;
        DeclareConnectionWindowOptions(component, &utf);
        // Nothing is stored yet, so loading succeeds and the item keeps its default of true.
        QVERIFY(component.LoadConf());
        component.SetVCL();
        QCOMPARE(utf.isChecked(), true);

        utf.setChecked(false);
        component.GetVCL();
        // Saving goes through TNastaveni, which now reads false, and no INI file is written for
        // this option.
        QVERIFY(component.SaveConf());
        QCOMPARE(TNastaveni().KodovaniTextu(), false);
        QVERIFY(!QFile::exists(SetIniFileName()));

        // A value stored directly through TNastaveni is what the next LoadConf reads back.
        TNastaveni().SetKodovaniTextu(true);
        QVERIFY(component.LoadConf());
        component.SetVCL();
        QCOMPARE(utf.isChecked(), true);
        // Clears the folder so later code does not use the removed directory.
        TProgram::SetFolder({});
    }
};

// QTEST_MAIN builds a QApplication, which the widgets need.
QTEST_MAIN(TstNastaveniXWidgets)
#include "tst_nastavenixwidgets.moc"
