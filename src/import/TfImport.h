#pragma once

#include "TBoarderImport.h"
#include "TImportContext.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QTableWidget;
class TfImportTvk;
class TfImportVis;

// "Importy": the boarder imports of a delimited file (pages " Formát ", "Rozdělení",
// "Rozdělení 2", "Strávníci", "Import") and of a chip-and-boarder file ("Soubor TXT"), and the
// migration from the predecessor program (page "TVK") and the imports from another canteen
// system (page "VIS"). The
// window reads its controls and calls the parsers and the writer; the preview of a large file
// and the write run off the user-interface thread.
class TfImport : public QDialog
{
    Q_OBJECT

public:
    explicit TfImport(TImportContext context, QWidget *parent = nullptr);

    // Opens the window modally: the code lists loaded, the chip-file list cleared.
    void Run();

    // The delimited import's commands, for the menu's and the tests' use.
    void SetFile(const QString &fileName);
    void SetColumn(TImportField field, int column);
    void RefreshPreview();
    void StartImport();
    void SaveSettings();
    void LoadSettings();
    // The chip-and-boarder file's commands.
    void OpenChipFile(const QString &fileName);
    void ImportChipFile();

    QTabWidget *Pages() const { return m_pages; }
    TfImportTvk *TvkPage() const { return m_tvk; }
    TfImportVis *VisPage() const { return m_vis; }
    QStandardItemModel *PreviewModel() const { return m_previewModel; }
    QListWidget *ChipList() const { return m_chipList; }
    QListWidget *FileList(TCodeList list) const { return m_mapping[int(list)].fileList; }
    QListWidget *CodeList(TCodeList list) const { return m_mapping[int(list)].codeList; }
    QDateEdit *FromField() const { return m_from; }
    QCheckBox *IncrementalField() const { return m_incremental; }
    QListWidget *JoinList() const { return m_joins; }
    QListWidget *UpdateList() const { return m_updates; }
    const TImportMapping &Mapping() const { return m_map; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct TMappingBox
    {
        QGroupBox *box = nullptr;
        QListWidget *fileList = nullptr;
        QListWidget *codeList = nullptr;
        QList<QRadioButton *> modes;
    };

    QWidget *FormatPage();
    QWidget *MappingPage(const QList<TCodeList> &lists);
    QWidget *BoardersPage();
    QWidget *ImportPage();
    QWidget *ChipFilePage();
    TDelimitedImport::TOptions Options() const;
    void ShowPreview(const TDelimitedImport::TResult &result);
    void ShowMapping(TCodeList list);
    void SetMode(TCodeList list, int mode);
    void LoadMapping(TCodeList list);
    TBoarderImport::TSettings Settings() const;
    void PaintChipList();
    void EditChipLine(QListWidgetItem *item);
    void DeleteChipLines();

    TImportContext m_context;
    TImportMapping m_map;
    TDelimitedImport::TResult m_parsed;
    int m_previewGeneration = 0;
    bool m_filling = false;

    QTabWidget *m_pages = nullptr;
    TfImportTvk *m_tvk = nullptr;
    TfImportVis *m_vis = nullptr;
    QLineEdit *m_file = nullptr;
    QLineEdit *m_separator = nullptr;
    QTableWidget *m_columns = nullptr;
    QSpinBox *m_numberPosition = nullptr;
    QCheckBox *m_ignoreCharacters = nullptr;
    QSpinBox *m_codePosition = nullptr;
    QList<QRadioButton *> m_conversions;
    QStandardItemModel *m_previewModel = nullptr;
    QTableView *m_preview = nullptr;
    std::array<TMappingBox, kCodeListCount> m_mapping;
    QCheckBox *m_periodOnGroup = nullptr;
    QCheckBox *m_periodOnClass = nullptr;
    QDateEdit *m_from = nullptr;
    QCheckBox *m_incremental = nullptr;
    QGroupBox *m_updateBox = nullptr;
    QListWidget *m_joins = nullptr;
    QListWidget *m_updates = nullptr;
    QCheckBox *m_addUnmatched = nullptr;

    QListWidget *m_chipList = nullptr;
    QPushButton *m_chipImport = nullptr;
    QLabel *m_chipErrors = nullptr;
    QString m_chipFile;
    int m_chipLoadedLines = 0;
    qint64 m_chipFileSize = 0;
    QList<int> m_chipErrorLines;
};
