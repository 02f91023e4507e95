// Every command of the main window that writes to the catalogue, each chosen
// as the user chooses it (its menu item) with what it asks answered, for the
// tests of what another program does to the catalogue meanwhile. They expect
// the catalogue Seed makes and the rows Choose picks.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QtTest>

#include "platform/testing/TestClipboard.h"
#include "tests/window/WindowFixture.h"
#include "window/dialogs/AddLinksDialog.h"
#include "window/dialogs/CategoryOrderDialog.h"
#include "window/dialogs/MoveLinksDialog.h"

namespace writecommands {

using Command = std::function<void(TForm1&, platform::ScriptedBoxes&)>;

// Categories "Dom" and "Praca"; the links b, a and a repeat of b in "Dom".
inline void Seed(WindowFixture& fx)
{
    const int dom = fx.AddCategory("Dom");
    fx.AddCategory("Praca");
    fx.AddLink(dom, "http://b.pl", "B");
    fx.AddLink(dom, "http://a.pl", "A");
    fx.AddLink(dom, "http://b.pl", "B2");  // a repeat
}

// "Dom" chosen, its second link selected and focused.
inline void Choose(TForm1& form)
{
    ChooseCategory(form, 1);
    SelectLinkRows(form, {1}, 1);
}

// Runs the command of item; when a dialog of type Dialog opens, act gets it.
template <class Dialog>
void InDialog(QAction* item, const std::function<void(Dialog&)>& act)
{
    const ModalRun run = RunModal<Dialog>([item] { item->trigger(); }, act);
    QVERIFY(run.opened && !run.leftOpen);
}

// The write commands of the main window, each with what it asks answered.
inline const std::vector<std::pair<const char*, Command>>& Commands()
{
    using platform::BoxAnswer;
    using Boxes = platform::ScriptedBoxes;
    static const std::vector<std::pair<const char*, Command>> commands = {
        {"Dodaj nowy link",
         [](TForm1& form, Boxes& boxes) {
             boxes.Script(BoxAnswer::Text(QStringLiteral("http://nowy.pl")));
             form.Dodajnowylink1->trigger();
         }},
        {"Zmień link",
         [](TForm1& form, Boxes& boxes) {
             boxes.Script(BoxAnswer::Text(QStringLiteral("http://inny.pl")));
             form.Zmielink1->trigger();
         }},
        {"Zmień opis",
         [](TForm1& form, Boxes& boxes) {
             boxes.Script(BoxAnswer::Text(QStringLiteral("nowy opis")));
             form.Zmieopis1->trigger();
         }},
        {"Usuń wybrane linki",
         [](TForm1& form, Boxes& boxes) {
             boxes.Script(BoxAnswer::Button(platform::IdYes));
             form.Usutenlink1->trigger();
         }},
        {"Przesuń w górę", [](TForm1& form, Boxes&) { form.Przesuzaznaczonelinkiwgr1->trigger(); }},
        {"Przesuń w dół", [](TForm1& form, Boxes&) { form.Przesuzaznaczonelinkiwd1->trigger(); }},
        {"Przenieś do innej kategorii",
         [](TForm1& form, Boxes&) {
             InDialog<TForm7>(form.Przeniewybranelinkidoinnejkategorii1, [](TForm7& dialog) {
                 dialog.ComboBox1->setCurrentIndex(2);
                 QTest::mouseClick(dialog.BitBtn2, Qt::LeftButton);
             });
         }},
        {"Sortuj linki", [](TForm1& form, Boxes&) { form.Sortujlinkiwkategorii1->trigger(); }},
        {"Znajdź powtórki",
         [](TForm1& form, Boxes& boxes) {
             boxes.Script(BoxAnswer::Button(platform::IdYes));
             form.Szukajpowtrek1->trigger();
         }},
        {"Dodaj linki ze schowka",
         [](TForm1& form, Boxes&) {
             auto clipboard = std::make_unique<platform::TestClipboard>();
             clipboard->Hold(QStringLiteral("http://schowek.pl"));
             form.SetClipboard(std::move(clipboard));
             InDialog<TForm2>(form.Dodajlinkzeschowka1, [](TForm2& dialog) {
                 dialog.ComboBox1->setCurrentIndex(1);
                 QTest::mouseClick(dialog.BitBtn2, Qt::LeftButton);
             });
         }},
        {"Dodaj nową kategorię",
         [](TForm1& form, Boxes& boxes) {
             boxes.Script(BoxAnswer::Text(QStringLiteral("Nowa")));
             form.Dodajnowkategori1->trigger();
         }},
        {"Zmień nazwę",
         [](TForm1& form, Boxes& boxes) {
             boxes.Script(BoxAnswer::Text(QStringLiteral("Inna")));
             form.Zmienazw1->trigger();
         }},
        {"Kolejność kategorii",
         [](TForm1& form, Boxes&) {
             InDialog<TForm4>(form.Kolejno1, [](TForm4& dialog) {
                 dialog.ListBox1->SetItemIndex(0);
                 dialog.ListBox1->SetSelected(0, true);
                 dialog.BitBtn2Click();
                 dialog.BitBtn5Click();
             });
         }},
        {"Usuń kategorię",
         [](TForm1& form, Boxes& boxes) {
             boxes.Script(BoxAnswer::Button(platform::IdYes));
             form.Usutkategori1->trigger();
         }},
    };
    return commands;
}

}  // namespace writecommands
