// Links by the hundred: from the clipboard, from a text file and from the
// clipboard monitor, all through the add-links dialog; the program's copies
// to the clipboard; the monitor's three switches.
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>

#include "platform/Files.h"
#include "platform/HandlerGuard.h"
#include "platform/QtText.h"
#include "platform/TextFile.h"
#include "store/Funcs.h"
#include "window/dialogs/AddLinksDialog.h"
#include "window/logic/LinkImport.h"
#include "window/mainwindow/dovra_.h"
#include "window/widgets/CheckListBox.h"
#include "window/widgets/LineListBox.h"

namespace {

const std::string kClipboardSource = "CLIP";

// Glyphs of the add-links dialog's buttons.
constexpr int kCancelImage = 2;
constexpr int kAddImage = 0;

}  // namespace

void TForm1::ConnectImport()
{
    // The tray menu's two items are connected with the tray's add commands.
    for (QAction* action : {ToolButton2, Dodajlinkzeschowka1})
        OnTriggered(action, &TForm1::Dodajlinkzeschowka1Click);
    for (QAction* action : {ToolButton3, Dodajlinkizpliku1})
        OnTriggered(action, &TForm1::Dodajlinkizpliku1Click);
    OnTriggered(ToolButton20, &TForm1::ToolButton20Click);
    OnTriggered(Monitorowanieschowka2, &TForm1::Monitorowanieschowka2Click);
    OnTriggered(Monitorowanieschowka1, &TForm1::Monitorowanieschowka1Click);
    connect(Timer1, &platform::Timer::Tick, this, Guarded([this] { Timer1Timer(); }));
    connect(PopupMenu1, &QMenu::aboutToShow, this, Guarded([this] { PopupMenu1Popup(); }));
    SetClipboard(std::make_unique<platform::SystemClipboard>());
}

void TForm1::SetClipboard(std::unique_ptr<platform::Clipboard> clipboard)
{
    clipboard_ = std::move(clipboard);
    clipboard_->SetDigest(&TForm1::ClipboardCandidates);
    clipboard_->Watch(Timer1->Enabled());
}

void TForm1::Dodajlinkzeschowka1Click()
{
    ImportLinks(kClipboardSource);
}

void TForm1::Dodajlinkizpliku1Click()
{
    // The busy flag stays lowered: the monitor may still offer the
    // clipboard's links while the open dialog is shown.
    QString path;
    if (!boxes.OpenFile(this, OpenDialog1, path))
        return;
    platform::StartInFolderOf(OpenDialog1, path);
    ImportLinks(path.toStdString());
}

// The clipboard is read once for each change, never here: a tick takes the
// candidates of a change that has been read since the last tick, if any.
void TForm1::Timer1Timer()
{
    if (Busy)
        return;
    std::optional<std::vector<std::string>> candidates = clipboard_->TakeChange();
    if (!candidates)
        return;
    platform::BusyGuard busy(Busy);
    OfferCandidates(std::move(*candidates), true);
}

namespace {

// Says once that the chosen file is not read, and why.
void SayFileRefused(TForm1& form, const std::string& path, const QString& why)
{
    form.boxes.MessageBox(&form,
                          QStringLiteral("Wybrany plik ") + why +
                              QStringLiteral(", linki nie zostaną z niego dodane :\n") + QString::fromStdString(path),
                          QStringLiteral("Ostrzeżenie"), platform::MbOk | platform::MbIconExclamation);
}

// The candidates of a text file as Windows-1250 text; a link's characters
// outside the code page are kept percent-encoded. nullopt once it was said
// why the file is not read.
std::optional<std::vector<std::string>> FileCandidates(TForm1& form, const std::string& path)
{
    try {
        return platform::LoadTextLines(path, platform::Unmappable::PercentUtf8, linkimport::TrimCandidate);
    } catch (const platform::ENotRegularFile&) {
        SayFileRefused(form, path,
                       QStringLiteral("nie jest zwykłym plikiem tekstowym (jest np. potokiem lub urządzeniem)"));
    } catch (const platform::EFileTooLarge&) {
        constexpr std::size_t kMegabyte = std::size_t(1024) * 1024;
        SayFileRefused(form, path,
                       QStringLiteral("jest za duży (ponad %1 MB)").arg(platform::kMaxTextFileBytes / kMegabyte));
    } catch (const platform::ETooManyLines&) {
        SayFileRefused(form, path, QStringLiteral("ma za dużo linków (ponad %1)").arg(platform::kMaxKeptLines));
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::string> TForm1::ClipboardCandidates(const QString& clipboardText)
{
    // Line by line (a line break never comes from the conversion), so that
    // a text of hundreds of megabytes is not held again whole.
    std::vector<std::string> candidates;
    const QStringView text(clipboardText);
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        if (end > start) {
            std::vector<std::string> line{platform::LinkFromQString(text.sliced(start, end - start).toString())};
            linkimport::FilterCandidates(line);
            if (!line.empty())
                candidates.push_back(std::move(line.front()));
        }
        start = end + 1;
    }
    return candidates;
}

std::vector<std::string> TForm1::PutOnClipboard(const std::string& text)
{
    const QString copied = platform::ToQString(text);
    std::vector<std::string> candidates = ClipboardCandidates(copied);
    LastClipboardLinks = candidates;
    clipboard_->SetText(copied);
    return candidates;
}

void TForm1::CopyLinksToClipboard(const std::string& text)
{
    LastImport = PutOnClipboard(text);
}

void TForm1::CopyDescriptionsToClipboard(const std::string& text)
{
    PutOnClipboard(text);
}

void TForm1::ImportLinks(const std::string& source)
{
    if (Busy)
        return;
    platform::BusyGuard busy(Busy);
    if (source != kClipboardSource) {
        if (std::optional<std::vector<std::string>> candidates = FileCandidates(*this, source))
            OfferCandidates(std::move(*candidates), false);
        return;
    }
    // This may wait for the clipboard's owner, the window painting meanwhile.
    std::vector<std::string> candidates = clipboard_->Lines();
    if (!Closing())
        OfferCandidates(std::move(candidates), true);
}

void TForm1::OfferCandidates(std::vector<std::string> candidates, bool fromClipboard)
{
    if (fromClipboard && (candidates == LastImport || candidates == LastClipboardLinks))
        return;  // offered or copied last time
    if (candidates.empty())
        return;

    int chosenId = -1;
    {
        TForm2 dialog(nullptr, ImageList1, boxes);
        dialog.ResultCategoryId = &chosenId;
        dialog.ArchiveFolder = ArchiveFolder;
        dialog.BitBtn1->setIcon(ImageList1.Icon(kCancelImage));
        dialog.BitBtn2->setIcon(ImageList1.Icon(kAddImage));
        // Every category but "Wszystkie"; combo row k is category row k.
        dialog.SetCategories(ListBox2->Lines());
        dialog.DeleteLastCategory();
        const int categoryRow = ListBox2->ItemIndex();
        dialog.ComboBox1->setCurrentIndex(categoryRow >= 0 && categoryRow < ListBox2->Count() - 1 ? categoryRow : 0);
        dialog.CheckListBox1->setUpdatesEnabled(false);
        for (const std::string& candidate : candidates) {
            dialog.CheckListBox1->Append(candidate);
            dialog.CheckListBox1->SetChecked(dialog.CheckListBox1->Count() - 1, true);
        }
        dialog.CheckListBox1->setUpdatesEnabled(true);
        dialog.exec();
    }

    if (chosenId >= 0) {
        // The chosen category becomes the selected row; its click handler
        // does not run, so the commands stay enabled as they were.
        for (int row = 0; row < ListBox2->Count(); ++row) {
            if (CategoryIdOfRow(row) == chosenId) {
                ListBox2->SetSelectedRows({row});
                ListBox2->SetItemIndex(row);
                break;
            }
        }
        LoadLinks(chosenId, UstPoz == 0 ? 0 : -1);
    }
    if (fromClipboard)
        LastClipboardLinks = candidates;
    LastImport = std::move(candidates);
}

void TForm1::SwitchMonitor(bool on)
{
    // The tray host may show the tray menu without letting the program
    // prepare it, so every switch sets all three.
    Timer1->SetEnabled(on);
    clipboard_->Watch(on);
    ToolButton20->setChecked(on);
    Monitorowanieschowka2->setChecked(on);
    Monitorowanieschowka1->setChecked(on);
}

void TForm1::ToolButton20Click()
{
    SwitchMonitor(ToolButton20->isChecked());
}

void TForm1::Monitorowanieschowka2Click()
{
    SwitchMonitor(Monitorowanieschowka2->isChecked());
}

void TForm1::Monitorowanieschowka1Click()
{
    SwitchMonitor(Monitorowanieschowka1->isChecked());
}

void TForm1::PopupMenu1Popup()
{
    Monitorowanieschowka2->setChecked(Timer1->Enabled());
}
