#pragma once

#include "TImportContext.h"
#include "TVisImport.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QListWidget;
class QPushButton;

// The page "VIS" of "Importy": the imports from another canteen system's database. The operator
// chooses a data source, ticks the join fields and links each of its template kinds to one of our
// courses (kept per seat); each import asks before it replaces anything and runs on a worker.
class TfImportVis : public QWidget
{
    Q_OBJECT

public:
    explicit TfImportVis(TImportContext context, QWidget *parent = nullptr);

    // The page's commands, for its controls and the tests.
    void FillDataSources();
    void Connect(const QString &dataSource);
    void ImportTemplates();
    void ImportOrders();
    void ImportMenu();
    void RemoveAllLinks();

    QComboBox *DataSourceField() const { return m_source; }
    QListWidget *JoinList() const { return m_joins; }
    QListWidget *CourseList() const { return m_courses; }
    QListWidget *KindList() const { return m_kinds; }
    QDateEdit *FromField() const { return m_from; }
    QDateEdit *ToField() const { return m_to; }
    const QStringList &Links() const { return m_links; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    TVisImport::TSettings Settings() const;
    void ShowKindLink();
    void LinkSelectedKind();
    void UnlinkSelectedKind();
    void SaveLinks();
    void Run(const QString &title, const QString &question,
             TVisImport::TResult (*import)(const TVisImport::TSettings &, const TVisImport::TProgress &));

    TImportContext m_context;
    QString m_connected;
    QStringList m_links;
    bool m_running = false;
    bool m_filling = false;

    QComboBox *m_source = nullptr;
    QListWidget *m_joins = nullptr;
    QListWidget *m_courses = nullptr;
    QListWidget *m_kinds = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QList<QPushButton *> m_commands;
};
