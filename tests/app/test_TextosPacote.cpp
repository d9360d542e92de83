// The Portuguese texts of the packs, installed by the application object and shown by the
// widgets (offscreen).

#include "app/Aplicacao.h"
#include "app/TextosPacote.h"
#include "app/widgets/CalendarioPacote.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace {

// Checks that creating the application object puts the packs' Portuguese texts in place, first
// through direct lookups and then through what real widgets show. Each test constructs a
// TAplicacao before its widgets, so the texts are installed by the time the widgets are built. The
// calendar test also alters a pack text while a calendar exists, and relies on a second TAplicacao
// to restore it.
QStringList TextosAcoes(QMenu* pMenu)
{
  QStringList lstTextos;
  for (QAction* pAcao : pMenu->actions())
    if (!pAcao->isSeparator())
      lstTextos.append(pAcao->text().section(u'\t', 0, 0)); // without the shortcut
  return lstTextos;
}

} // namespace

TEST(TextosPacote, InstaladosNaCriacaoDaAplicacao)
{
  TAplicacao A;
  // The print table is counted again on its own below, so the other three must hold 976 - 836 =
  // 140 lines together. Adding or removing a text in any of the four means changing the total
  // here.
  EXPECT_EQ(LinhasGradeFiltro().size() + LinhasImpressao().size() + LinhasEditorData().size() +
                LinhasMenuEdicao().size(),
            976u);
  EXPECT_EQ(LinhasImpressao().size(), 836u);

  const struct
  {
    // The pack is part of the lookup: "Save &As..." gives "Salvar como..." in pcGrade but "Salvar
    // &como..." in pcImpressao.
    TPacote Pacote;
    const char* sIngles;
    const char* sPortugues;
  } Casos[] = {
      {pcGrade, "equals", "igual a"},
      {pcGrade, "does not equal", "diferente de"},
      {pcGrade, "is less than", "menor que"},
      {pcGrade, "is last 7 days", "Últimos 7 días"},
      {pcGrade, "is this week", "é esta semana"},
      {pcGrade, "Filters (*.flt)|*.flt", "Filtros (*.flt)|*.flt"},
      {pcGrade, "<No data to display>", "<Não existem dados para visualizar>"},
      {pcGrade, "Save &As...", "Salvar como..."},
      {pcGrade, "Clear", "Limpar"},
      {pcImpressao, "Page numbers out of range (%d - %d)", "Números de página fora da faixa (%d - %d)"},
      {pcImpressao, "Invalid File Name \"%s\"", "Nome de arquivo inválido: \"%s\""},
      {pcImpressao, "Pre&view...", "&Visualizão..."},
      {pcImpressao, "Indigo", "Azul marinho"},
      {pcImpressao, "Save &As...", "Salvar &como..."},
      {pcImpressao, "Enter page number and/or page ranges\r\nseparated by commas. For example: 1,3,5-12.",
       "Informe os números e/ou intervalos de páginas\r\nseparados por vírgulas. Por exemplo: 1,3,5-12."},
  };
  for (const auto& Caso : Casos)
    EXPECT_EQ(TextoPacote(Caso.Pacote, QString::fromUtf8(Caso.sIngles)), QString::fromUtf8(Caso.sPortugues))
        << Caso.sIngles;
  // A text the packs never replaced keeps its own.
  EXPECT_EQ(TextoPacote(pcGrade, "Group By Box"), "Group By Box");
}

TEST(TextosPacote, MenuDeEdicaoEBotoesEmPortugues)
{
  TAplicacao A;
  QLineEdit Edit("texto");
  // Qt hands ownership of this menu to the caller, so the unique_ptr has to free it.
  std::unique_ptr<QMenu> pMenu(Edit.createStandardContextMenu());
  const QStringList lstAcoes = TextosAcoes(pMenu.get());
  for (const char* sTexto : {"&Desfazer", "Recortar", "Copiar", "Colar", "Apagar", "&Selecionar Tudo"})
    EXPECT_TRUE(lstAcoes.contains(QString::fromUtf8(sTexto))) << sTexto << " in " << lstAcoes.join('|').toStdString();

  // button() returns null for a standard button that was not requested, so these flags must cover
  // each lookup below.
  QDialogButtonBox Botoes(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                          QDialogButtonBox::No);
  EXPECT_EQ(Botoes.button(QDialogButtonBox::Ok)->text(), "OK");
  EXPECT_EQ(Botoes.button(QDialogButtonBox::Cancel)->text(), "Cancelar");
  EXPECT_EQ(Botoes.button(QDialogButtonBox::Yes)->text(), "&Sim");
  EXPECT_EQ(Botoes.button(QDialogButtonBox::No)->text(), QString::fromUtf8("&Não"));
}

TEST(TextosPacote, DialogoDeImpressao)
{
  TAplicacao A;
  QPrinter Impressora;
  QPrintDialog Dialogo(&Impressora);
  // show() returns at once, where exec() would wait for a user, so the open dialog can be
  // inspected.
  Dialogo.show();
  QStringList lstGrupos;
  // The group boxes are found by type because the dialog offers no accessor for them. Titles are
  // then compared whole, including their outer spaces.
  for (QGroupBox* pGrupo : Dialogo.findChildren<QGroupBox*>())
    lstGrupos.append(pGrupo->title());
  EXPECT_TRUE(lstGrupos.contains(" Impressora ")) << lstGrupos.join('|').toStdString();
  EXPECT_TRUE(lstGrupos.contains(QString::fromUtf8(" Intervalo de Páginas "))) << lstGrupos.join('|').toStdString();
  QStringList lstItens;
  for (QComboBox* pCombo : Dialogo.findChildren<QComboBox*>())
    for (int i = 0; i < pCombo->count(); ++i)
      lstItens.append(pCombo->itemText(i));
  // A list item draws no mnemonic: the pack's "Imprimir para &Arquivo" without its marker.
  EXPECT_TRUE(lstItens.contains("Imprimir para Arquivo")) << lstItens.join('|').toStdString();
  EXPECT_EQ(Dialogo.windowTitle(), "Imprimir");
}

TEST(TextosPacote, CalendarioDosEditoresDeData)
{
  TAplicacao A;
  TCalendarioPacote Calendario;
  QStringList lstDias;
  // The labels are expected in display order, which has to agree with Sunday as the first day of
  // the week, checked below.
  for (QLabel* pDia : Calendario.Dias())
    lstDias.append(pDia->text());
  EXPECT_EQ(lstDias,
            QStringList({"Domingo", "Segunda", QString::fromUtf8("Terça"), "Quarta", "Quinta", "Sexta", "Sabado"}));
  EXPECT_EQ(Calendario.btnHoje->text(), "Hoje");
  EXPECT_EQ(Calendario.btnLimpar->text(), "Limpar");
  EXPECT_EQ(Calendario.firstDayOfWeek(), Qt::Sunday);

  // Calendars already shown take a new text when the formats are announced.
  SubstituiTextoPacote(pcGrade, "Today", "Hoje!");
  // The replacement changes the stored text, and this call makes the existing calendar read it
  // again, so it must come second.
  NotificaFormatosPacote();
  EXPECT_EQ(Calendario.btnHoje->text(), "Hoje!");
  // Installing again overwrites "Hoje!" and also reaches the existing calendar, with no separate
  // announcement from the test.
  TAplicacao Outra; // installs the pack again
  EXPECT_EQ(Calendario.btnHoje->text(), "Hoje");

  QDateEdit Edit(QDate(2020, 1, 2));
  AplicaCalendarioPacote(&Edit);
  auto* pCalendario = qobject_cast<TCalendarioPacote*>(Edit.calendarWidget());
  // The cast gives null if the editor still has another kind of calendar, and ASSERT ends the test
  // before the pointer is used.
  ASSERT_NE(pCalendario, nullptr);
  pCalendario->btnHoje->click();
  EXPECT_EQ(Edit.date(), QDate::currentDate());
  pCalendario->btnLimpar->click();
  // A QDateEdit cannot hold an empty date, so clearing moves it to its minimum date, whose
  // displayed text must be blank once trimmed.
  EXPECT_EQ(Edit.date(), Edit.minimumDate());
  EXPECT_EQ(Edit.text().trimmed(), "");
}
