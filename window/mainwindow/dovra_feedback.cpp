// Failures the user sees. What the window shows is what the catalogue holds:
// a command that changes a list before or without reloading it checks the
// store's answer, and on any failure reloads that list from the file, keeping
// the focused row's id, so the screen never shows a change that was not
// stored (the store has already shown its own message). A catalogue file
// that another program replaced or took away is said here, once a command
// of the user found it (the store's catalogue hook).
#include <QApplication>

#include "platform/Convert.h"
#include "platform/QtText.h"
#include "store/Db_funcs.h"
#include "store/Funcs.h"
#include "window/mainwindow/dovra_.h"
#include "window/widgets/LineListBox.h"

int TForm1::FocusedLinkId() const
{
    const int row = ListBox1->ItemIndex();
    return row < 0 ? -1 : StrToInt(GetTagValue(ListBox1->Item(row), "<i>"));
}

bool TForm1::LinksStored(int result, int focusId)
{
    if (result == DbOk)
        return true;
    LoadLinks(SelectedCategoryId(), focusId);
    return false;
}

bool TForm1::CategoriesStored(int result, int focusId)
{
    if (result == DbOk)
        return true;
    if (LoadCategories(focusId) == DbOk)
        ListBox2Click();  // the category's links may have changed in part
    return false;
}

void TForm1::CatalogueChanged(DbCatalogueChange change, const std::string& dir)
{
    platform::RunGuarded(boxes, [&] {
        if (dir != ArchiveFolder)
            return;  // no longer the catalogue shown
        // Over the dialog whose command found it, when one is open.
        QWidget* owner = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : this;
        const QString path = QString::fromStdString(dir + "dovra.db");
        const unsigned flags = platform::MbOk | platform::MbIconExclamation;
        if (change == DbCatalogueChange::Missing) {
            // Shown as they were: the same file may come back (a disk
            // mounted again), and nothing shown was changed.
            boxes.MessageBox(owner,
                             QStringLiteral("Nie znaleziono pliku bazy danych archiwum linków :\n") + path +
                                 QStringLiteral("\nPolecenie nie zostało wykonane. Jeśli katalog archiwum jest na "
                                                "dysku lub w udziale sieciowym, sprawdź, czy jest on podłączony."),
                             QStringLiteral("Ostrzeżenie"), flags);
            return;
        }
        boxes.MessageBox(owner,
                         QStringLiteral("Plik bazy danych archiwum linków został zastąpiony przez inny program :\n") +
                             path +
                             QStringLiteral("\nPolecenie nie zostało wykonane, a program wczytał ponownie "
                                            "zawartość tego pliku."),
                         QStringLiteral("Ostrzeżenie"), flags);
        ShowCatalogue(SelectedCategoryId());
        emit CatalogueShownAgain();
    });
}
