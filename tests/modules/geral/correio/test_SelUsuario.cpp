// Seleção de Usuários driven offscreen on a test database, with the mouse and the keyboard: the
// users each option lists, the logins chosen and what OK gives, and the dialog on the screen.
#include "tests/modules/geral/correio/CorreioTeste.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOption>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <cstdio>

namespace {

// The logins of the picker's list, in list order, that hold the condition: ticked, or shown in
// italics (chosen outside the checked option).
QStringList Logins(const TfrmSelUsuario& s, const std::function<bool(const QListWidgetItem*)>& fCondicao)
{
  QStringList l;
  for (int i = 0; i < s.clbUsuarios->count(); ++i)
    if (fCondicao(s.clbUsuarios->item(i)))
      l << s.clbUsuarios->item(i)->text();
  return l;
}

QStringList Marcados(const TfrmSelUsuario& s)
{
  return Logins(s, [](const QListWidgetItem* i) { return i->checkState() == Qt::Checked; });
}

QStringList EmItalico(const TfrmSelUsuario& s)
{
  return Logins(s, [](const QListWidgetItem* i) { return i->font().italic(); });
}

// A click of the mouse on the check box of a login of the list.
void ClicaMarca(QListWidget* pLista, const QString& sLogin)
{
  const QList<QListWidgetItem*> l = pLista->findItems(sLogin, Qt::MatchExactly);
  ASSERT_EQ(l.size(), 1) << sLogin.toStdString();
  pLista->scrollToItem(l.first());
  QStyleOptionViewItem opcao;
  opcao.initFrom(pLista->viewport());
  opcao.rect = pLista->visualItemRect(l.first());
  opcao.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
  opcao.text = sLogin;
  const QRect marca = pLista->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opcao, pLista);
  const Qt::CheckState antes = l.first()->checkState();
  QTest::mouseClick(pLista->viewport(), Qt::LeftButton, {}, marca.center());
  EXPECT_NE(l.first()->checkState(), antes) << sLogin.toStdString();
}

// The window's tests, a suite of their own on the mail's fixture.
using SelUsuario = Correio;

// Each option lists its users, driven with the mouse and the keyboard: Incluir Inativos adds the
// inactive ones, Logados those signed in, Ação Corretiva those who receive corrective actions, Do
// Grupo the group's (the user's own group chosen first), Da Revenda the dealership's; "+" and OK give
// the ones listed, and Para of Nova Mensagem takes them.
TEST_F(SelUsuario, SeletorDeDestinatarios)
{
  Apl().SetGrupoUsu(10);
  Apl().SetRevenda(2);
  TfrmSelUsuario frm(Apl(), *dm);
  ASSERT_TRUE(NaTela(frm));
  EXPECT_EQ(frm.Listados(), QStringList({"ANA", "BETO"}));
  ComandoPorCliqueNaMarca(frm.chkInativos);
  EXPECT_EQ(frm.Listados(), QStringList({"ANA", "BETO", "CAIO"}));

  ASSERT_TRUE(ComandoPorAtalho(frm.radLogados, Qt::Key_L, &frm));
  EXPECT_EQ(frm.Listados(), QStringList({"ANA", "CAIO"}));
  ComandoPorCliqueNaMarca(frm.chkInativos);
  EXPECT_EQ(frm.Listados(), QStringList({"ANA"}));

  ComandoPorCliqueNaMarca(frm.rbtAcaoCorretiva);
  EXPECT_EQ(frm.Listados(), QStringList({"ANA"}));

  ASSERT_TRUE(ComandoPorAtalho(frm.radGrupo, Qt::Key_G, &frm));
  EXPECT_EQ(frm.cbxGrupo->currentText(), u"Vendas");
  EXPECT_EQ(frm.Listados(), QStringList({"ANA"}));
  // The groups in the order of their names: Oficina before Vendas.
  frm.cbxGrupo->setFocus();
  QTest::keyClick(frm.cbxGrupo, Qt::Key_Up);
  EXPECT_EQ(frm.cbxGrupo->currentText(), u"Oficina");
  EXPECT_EQ(frm.Listados(), QStringList({"BETO"}));

  // The dealership's users; an inactive one only with "Incluir Inativos".
  ComandoPorCliqueNaMarca(frm.radRevenda);
  EXPECT_EQ(frm.cbxRevenda->currentText(), u"[1.2] Filial");
  EXPECT_EQ(frm.Listados(), QStringList({"BETO"}));
  ComandoPorCliqueNaMarca(frm.chkInativos);
  EXPECT_EQ(frm.Listados(), QStringList({"BETO", "CAIO"}));

  ComandoPorClique(frm.btnMarcaTodos);
  ComandoPorClique(frm.btnOk);
  EXPECT_EQ(frm.result(), QDialog::Accepted);
  EXPECT_EQ(frm.lstUsuarios, QStringList({"BETO", "CAIO"}));

  // The composing window takes the chosen logins.
  TfrmNovaMensagem nova(Apl(), *dm);
  ASSERT_TRUE(NaTela(nova));
  RespondeModal([](QWidget* w) {
    auto& s = *qobject_cast<TfrmSelUsuario*>(w);
    ComandoPorClique(s.btnMarcaTodos);
    ComandoPorClique(s.btnOk);
  });
  ComandoPorClique(nova.btnPara);
  EXPECT_EQ(nova.edtPara->text(), u"ANA,BETO");
}

// Two dealerships of two companies under one trade name and code: the picker comes on the signed-in
// one and lists the users of the entry chosen from the keyboard, each one's own.
TEST_F(SelUsuario, SeletorPelaRevendaEscolhidaEntreNomesIguais)
{
  Banco().Executa({
      "insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA) values (1, 3, 'Centro')",
      "insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA) values (2, 3, 'Centro')",
      "insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA) values (2, 4, 'Auto Center Demonstração Zona Oeste')",
      "insert into GER_USUARIO (USUARIO, LOGIN, NOME, ATIVO) values (4, 'DANI', 'Dani Melo', 'S')",
      "insert into GER_USUARIO (USUARIO, LOGIN, NOME, ATIVO) values (5, 'EDU', 'Edu Prado', 'S')",
      "insert into GER_USUARIO (USUARIO, LOGIN, NOME, ATIVO) values (6, 'GIL', 'Gil Rocha', 'S')",
      "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA) values (4, 1, 3)",
      "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA) values (5, 2, 3)",
      "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA) values (6, 2, 3)",
  });
  const auto usuariosDa = [this](int iEmpresa, int iRevenda) {
    QStringList l;
    QSqlQuery q(Banco().Conexao());
    EXPECT_TRUE(q.exec(QStringLiteral("select u.LOGIN from GER_USUARIO_REVENDA r join GER_USUARIO u on u.USUARIO = "
                                      "r.USUARIO where r.EMPRESA = %1 and r.REVENDA = %2 and u.ATIVO = 'S' "
                                      "order by u.LOGIN")
                           .arg(iEmpresa)
                           .arg(iRevenda)));
    while (q.next())
      l << q.value(0).toString().trimmed();
    return l;
  };
  const QStringList lCentro1 = usuariosDa(1, 3);
  const QStringList lCentro2 = usuariosDa(2, 3);
  ASSERT_EQ(lCentro1, QStringList({"DANI"}));
  ASSERT_EQ(lCentro2, QStringList({"EDU", "GIL"}));

  Apl().SetEmpresa(1);
  Apl().SetRevenda(3);
  TfrmSelUsuario frm(Apl(), *dm);
  ASSERT_TRUE(NaTela(frm));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::AltModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return frm.radRevenda->isChecked(); }, iEsperaTeste));
  // Listed by company and dealership, each shown beside its name: the signed-in
  // dealership comes chosen, not the other company's of the same code.
  QStringList lRevendas;
  for (int i = 0; i < frm.cbxRevenda->count(); ++i)
    lRevendas << frm.cbxRevenda->itemText(i);
  ASSERT_EQ(lRevendas, QStringList({"[1.1] Matriz", "[1.2] Filial", "[1.3] Centro", "[2.3] Centro",
                                    "[2.4] Auto Center Demonstração Zona Oeste"}));
  EXPECT_EQ(frm.cbxRevenda->currentIndex(), 2);
  // The closed box shows the entry chosen whole in the dialog as laid out: the part of the box's
  // text area (where the style writes the chosen entry) that the dialog shows is as wide as the
  // entry's text.
  const auto inteira = [&frm] {
    const int iTexto = frm.cbxRevenda->fontMetrics().horizontalAdvance(frm.cbxRevenda->currentText());
    EXPECT_TRUE(QTest::qWaitFor([&] { return LarguraMostradaDoTexto(frm.cbxRevenda) >= iTexto; }, iEsperaTeste))
        << frm.cbxRevenda->currentText().toStdString() << ": " << LarguraMostradaDoTexto(frm.cbxRevenda) << " < "
        << iTexto;
  };
  inteira();
  EXPECT_EQ(frm.Listados().join(u',').toStdString(), lCentro1.join(u',').toStdString());

  frm.cbxRevenda->setFocus();
  QTest::keyClick(frm.cbxRevenda, Qt::Key_Down);
  EXPECT_EQ(frm.cbxRevenda->currentText(), u"[2.3] Centro");
  EXPECT_EQ(frm.Listados().join(u',').toStdString(), lCentro2.join(u',').toStdString());
  QTest::keyClick(frm.cbxRevenda, Qt::Key_Up);
  EXPECT_EQ(frm.cbxRevenda->currentText(), u"[1.3] Centro");
  EXPECT_EQ(frm.Listados().join(u',').toStdString(), lCentro1.join(u',').toStdString());
  QTest::keyClick(frm.cbxRevenda, Qt::Key_End);
  EXPECT_EQ(frm.cbxRevenda->currentText(), lRevendas.last());
  inteira();
  QTest::keyClick(frm.cbxRevenda, Qt::Key_Up);
  EXPECT_EQ(frm.cbxRevenda->currentText(), u"[2.3] Centro");
  inteira();
  EXPECT_EQ(frm.Listados().join(u',').toStdString(), lCentro2.join(u',').toStdString());
  frm.btnMarcaTodosClick();
  QTest::keyClick(frm.cbxRevenda, Qt::Key_Return);
  EXPECT_EQ(frm.result(), QDialog::Accepted);
  EXPECT_EQ(frm.lstUsuarios.join(u',').toStdString(), lCentro2.join(u',').toStdString());
}

// Laid out, the picker shows its list and its boxes whole: a login of 30 characters (the column's
// length) in the list under Todos, and still once the Do Grupo and Da Revenda boxes widened for a
// long group description and a long dealership name, each box as wide as its text.
TEST_F(SelUsuario, SeletorMostraListaECaixaInteiras)
{
  const QString sLogin = u"MAXIMILIANO.WANDERLEY.MONTEIRO"_qs;
  const QString sGrupo = u"Oficina de Funilaria e Pintura da Filial Norte"_qs;
  const QString sRevenda = u"[1.3] Filial Norte Comércio de Peças e Serviços Automotivos"_qs;
  ASSERT_EQ(sLogin.size(), 30);
  Banco().Executa({
      "insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA) values (1, 3, "
      "'Filial Norte Comércio de Peças e Serviços Automotivos')",
      "insert into GER_GRUPO (GRUPO, DES_GRUPO) values (30, 'Oficina de Funilaria e Pintura da Filial Norte')",
      "insert into GER_USUARIO (USUARIO, LOGIN, NOME, ATIVO, GRUPO) values (7, 'MAXIMILIANO.WANDERLEY.MONTEIRO', "
      "'Maximiliano Monteiro', 'S', 30)",
      "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA) values (7, 1, 3)",
  });
  Apl().SetEmpresa(1);
  Apl().SetRevenda(3);
  Apl().SetGrupoUsu(30);
  TfrmSelUsuario frm(Apl(), *dm);
  ASSERT_TRUE(NaTela(frm));
  // The list's area in view holds the login's text beside its check box; the box's text area in
  // view, the text of the entry chosen.
  QListWidget* lista = frm.clbUsuarios;
  const int iLogin =
      lista->fontMetrics().horizontalAdvance(sLogin) + lista->style()->pixelMetric(QStyle::PM_IndicatorWidth);
  const auto larguraDaLista = [lista] { return LarguraMostrada(lista->viewport(), lista->viewport()->rect()); };
  const struct
  {
    const char* sOpcao;
    Qt::Key Mnemonico; // none: the option the picker opens on (Todos)
    QRadioButton* pOpcao;
    QComboBox* pCaixa;
    QString sEntrada;
  } Casos[] = {
      {"Todos", Qt::Key_unknown, nullptr, nullptr, QString()},
      {"Do Grupo", Qt::Key_G, frm.radGrupo, frm.cbxGrupo, sGrupo},
      {"Da Revenda", Qt::Key_R, frm.radRevenda, frm.cbxRevenda, sRevenda},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sOpcao);
    if (c.pOpcao) {
      QTest::keyClick(QApplication::focusWidget(), c.Mnemonico, Qt::AltModifier);
      ASSERT_TRUE(QTest::qWaitFor([&] { return c.pOpcao->isChecked(); }, iEsperaTeste));
      ASSERT_EQ(c.pCaixa->currentText(), c.sEntrada);
      const int iEntrada = c.pCaixa->fontMetrics().horizontalAdvance(c.sEntrada);
      EXPECT_TRUE(QTest::qWaitFor([&] { return LarguraMostradaDoTexto(c.pCaixa) >= iEntrada; }, iEsperaTeste))
          << LarguraMostradaDoTexto(c.pCaixa) << " < " << iEntrada;
    }
    ASSERT_TRUE(frm.Listados().contains(sLogin));
    EXPECT_TRUE(QTest::qWaitFor([&] { return larguraDaLista() >= iLogin; }, iEsperaTeste))
        << larguraDaLista() << " < " << iLogin;
  }
}

// Para opens the picker with the logins typed there chosen, listed ticked: "BETO" typed and ANA
// ticked give both; a login the picker's option does not list (an inactive user under Todos, or
// no user's) is listed ticked too, and stays for the sending to check; one unticked goes. Ticks
// are given from the keyboard.
TEST_F(SelUsuario, SeletorAbreComOsDestinatariosDigitados)
{
  const struct
  {
    const char* sPara;
    QStringList lMarcadosAoAbrir;
    const char* sAlterna; // the login whose tick the user changes
    const char* sDepois;
  } Casos[] = {
      {"BETO", {"BETO"}, "ANA", "ANA,BETO"},
      {"BETO, ANA", {"ANA", "BETO"}, "BETO", "ANA"},
      {"CAIO,BETO", {"BETO", "CAIO"}, "ANA", "ANA,BETO,CAIO"},
      {"\"XYZ\",,BETO", {"BETO", "XYZ"}, "BETO", "XYZ"},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sPara);
    TfrmNovaMensagem nova(Apl(), *dm);
    nova.edtPara->setText(QString::fromUtf8(c.sPara));
    QStringList lMarcados;
    nova.ExibeSelUsuario = [&](TfrmSelUsuario& s) {
      EXPECT_TRUE(NaTela(s));
      for (int i = 0; i < s.clbUsuarios->count(); ++i)
        if (s.clbUsuarios->item(i)->checkState() == Qt::Checked)
          lMarcados << s.clbUsuarios->item(i)->text();
      const QList<QListWidgetItem*> l = s.clbUsuarios->findItems(QString::fromUtf8(c.sAlterna), Qt::MatchExactly);
      EXPECT_EQ(l.size(), 1);
      if (l.size() == 1) {
        s.clbUsuarios->setFocus();
        s.clbUsuarios->setCurrentItem(l.first());
        QTest::keyClick(s.clbUsuarios, Qt::Key_Space);
      }
      QTest::mouseClick(s.btnOk, Qt::LeftButton);
      return s.result();
    };
    nova.btnParaClick();
    EXPECT_EQ(lMarcados, c.lMarcadosAoAbrir);
    EXPECT_EQ(nova.edtPara->text(), QString::fromUtf8(c.sDepois));
  }
}

// Para opens the picker; the user, with the mouse, changes the option and the ticks; what the
// picker then shows ticked is what OK gives to Para: a login typed, or ticked under another
// option, that the option checked does not list is shown ticked, in italics, and "Desmarca todos"
// clears it with the others.
TEST_F(SelUsuario, SeletorDaOQueMostraMarcado)
{
  Apl().SetGrupoUsu(10); // Vendas: ANA (CAIO is inactive)
  using TPassos = std::function<void(TfrmSelUsuario&)>;
  // An option is clicked on its round box, a button in its middle.
  const auto clica = [](auto pBotao) -> TPassos {
    return [pBotao](TfrmSelUsuario& s) {
      QAbstractButton* b = s.*pBotao;
      if (qobject_cast<QRadioButton*>(b))
        ComandoPorCliqueNaMarca(b);
      else
        QTest::mouseClick(b, Qt::LeftButton);
    };
  };
  const auto marca = [](const char* sLogin) -> TPassos {
    return [sLogin](TfrmSelUsuario& s) { ClicaMarca(s.clbUsuarios, QString::fromLatin1(sLogin)); };
  };
  const struct
  {
    const char* sCaso;
    const char* sPara; // typed before Para is clicked
    QList<TPassos> lPassos;
    QStringList lMarcados; // shown ticked at OK
    QStringList lItalicos;
  } Casos[] = {
      {"typed, the group lists one of them", "ANA,BETO", {clica(&TfrmSelUsuario::radGrupo)}, {"ANA", "BETO"}, {"BETO"}},
      {"Desmarca todos clears the unlisted one too",
       "ANA,BETO",
       {clica(&TfrmSelUsuario::radGrupo), clica(&TfrmSelUsuario::btnDesmarcaTodos)},
       {},
       {"BETO"}},
      {"ticked under Todos, not signed in",
       "",
       {marca("BETO"), clica(&TfrmSelUsuario::radLogados)},
       {"BETO"},
       {"BETO"}},
      {"an unlisted one unticked", "BETO", {clica(&TfrmSelUsuario::radLogados), marca("BETO")}, {}, {"BETO"}},
      {"no user's login, and an inactive one", "XYZ,CAIO", {}, {"CAIO", "XYZ"}, {"CAIO", "XYZ"}},
      {"Marca todos under a group",
       "BETO",
       {clica(&TfrmSelUsuario::radGrupo), clica(&TfrmSelUsuario::btnMarcaTodos)},
       {"ANA", "BETO"},
       {"BETO"}},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sCaso);
    TfrmNovaMensagem nova(Apl(), *dm);
    ASSERT_TRUE(NaTela(nova));
    QTest::keyClicks(nova.edtPara, QString::fromUtf8(c.sPara));
    QStringList lMarcados, lItalicos;
    RespondeModal([&](QWidget* w) {
      auto& s = *qobject_cast<TfrmSelUsuario*>(w);
      for (const TPassos& f : c.lPassos)
        f(s);
      lMarcados = Marcados(s);
      lItalicos = EmItalico(s);
      EXPECT_EQ(s.lblForaDaOpcao->isVisible(), !lItalicos.isEmpty());
      QTest::mouseClick(s.btnOk, Qt::LeftButton);
    });
    QTest::mouseClick(nova.btnPara, Qt::LeftButton);
    EXPECT_EQ(lMarcados, c.lMarcados);
    EXPECT_EQ(lItalicos, c.lItalicos);
    EXPECT_EQ(nova.edtPara->text(), lMarcados.join(u','));
    nova.edtPara->clear();
  }
}

// On a screen of 1366 by 768, the picker over Nova Mensagem with the signed-in dealership's name
// of 100 characters under Da Revenda: the dialog's frame stays on the screen and its buttons within
// reach; the name is shown whole where the screen leaves room for it, else elided with the whole
// name as the box's tip; OK gives the user ticked there.
TEST_F(SelUsuario, SeletorCabeNaTela)
{
  ASSERT_TRUE(NaTelaDe1366x768());
  const QString sReal =
      u"Comércio de Peças e Serviços Automotivos da Região Metropolitana Norte de São Paulo Filial Ltda"_qs;
  const struct
  {
    int iRevenda;
    QString sNome;
    bool bInteira; // the name fits on the screen
  } Casos[] = {
      {3, sReal + QString(100 - sReal.size(), u'.'), true},
      {4, QString(100, u'W'), false},
  };
  for (const auto& c : Casos) {
    ASSERT_EQ(c.sNome.size(), 100);
    QSqlQuery q(Banco().Conexao());
    q.prepare("insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA) values (1, ?, ?)");
    q.addBindValue(c.iRevenda);
    q.addBindValue(c.sNome);
    ASSERT_TRUE(q.exec());
    Banco().Executa({QStringLiteral("insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA) values (2, 1, %1)")
                         .arg(c.iRevenda)});
  }
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sNome.left(12).toStdString());
    Apl().SetEmpresa(1);
    Apl().SetRevenda(c.iRevenda);
    TfrmNovaMensagem nova(Apl(), *dm);
    ASSERT_TRUE(NaTela(nova));
    const QString sEntrada = QStringLiteral("[1.%1] ").arg(c.iRevenda) + c.sNome;
    QStringList lMarcados;
    RespondeModal([&](QWidget* w) {
      auto& s = *qobject_cast<TfrmSelUsuario*>(w);
      ComandoPorCliqueNaMarca(s.radRevenda);
      EXPECT_EQ(s.cbxRevenda->currentText(), sEntrada);
      // The dialog takes its new size and lays itself out.
      ProcessaPostados();
      EXPECT_TRUE(QTest::qWaitFor([&] { return DentroDaTela(&s); }, iEsperaTeste)) << DentroDaTela(&s).message();
      for (QWidget* b :
           std::initializer_list<QWidget*>{s.btnOk, s.btnCancelar, s.btnMarcaTodos, s.btnDesmarcaTodos, s.clbUsuarios})
        EXPECT_TRUE(AoAlcance(b));
      const int iTexto = s.cbxRevenda->fontMetrics().horizontalAdvance(sEntrada);
      const QStringList lPintados = TextosPintados(s.cbxRevenda);
      if (c.bInteira) {
        EXPECT_GE(LarguraMostradaDoTexto(s.cbxRevenda), iTexto);
        EXPECT_EQ(lPintados, QStringList{sEntrada});
      } else {
        ASSERT_EQ(lPintados.size(), 1);
        EXPECT_TRUE(lPintados[0].endsWith(QChar(0x2026))) << lPintados[0].toStdString();
        EXPECT_TRUE(sEntrada.startsWith(lPintados[0].chopped(1)));
        EXPECT_LE(s.cbxRevenda->fontMetrics().horizontalAdvance(lPintados[0]), LarguraMostradaDoTexto(s.cbxRevenda));
        EXPECT_EQ(s.cbxRevenda->toolTip(), sEntrada);
      }
      ClicaMarca(s.clbUsuarios, "BETO");
      lMarcados = Marcados(s);
      QTest::mouseClick(s.btnOk, Qt::LeftButton);
    });
    QTest::mouseClick(nova.btnPara, Qt::LeftButton);
    EXPECT_EQ(lMarcados, QStringList{"BETO"});
    EXPECT_EQ(nova.edtPara->text(), u"BETO");
  }
}

// A user of no group: Do Grupo leaves its box empty and the picker as wide as it opened; Da Revenda
// on a dealership of a long name widens it to show the name whole, and the short name chosen from
// the keyboard after it brings it back to the width it opened with. Each width compared with the
// one the picker opened with, its frame inside the screen's available area.
TEST_F(SelUsuario, LarguraSegueAEntradaEscolhida)
{
  ASSERT_TRUE(NaTelaDe1366x768());
  const QString sRevenda = u"Filial Norte Comércio de Peças e Serviços Automotivos"_qs;
  Banco().Executa({
      "insert into GER_GRUPO (GRUPO, DES_GRUPO) values (30, 'Administração de Funilaria e Pintura da Filial Norte')",
      "insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA) values (1, 3, "
      "'Filial Norte Comércio de Peças e Serviços Automotivos')",
  });
  Apl().SetGrupoUsu(0);
  Apl().SetEmpresa(1);
  Apl().SetRevenda(3);
  TfrmSelUsuario frm(Apl(), *dm);
  ASSERT_TRUE(NaTela(frm));
  const int iAbertura = frm.width();
  const struct
  {
    const char* sPasso;
    std::function<bool()> fPasso;
    QComboBox* pCaixa;
    QString sEntrada;
    bool bAlarga;
  } Passos[] = {
      {"Do Grupo", [&] { return ComandoPorAtalho(frm.radGrupo, Qt::Key_G, &frm); }, frm.cbxGrupo, QString(), false},
      {"Da Revenda", [&] { return ComandoPorAtalho(frm.radRevenda, Qt::Key_R, &frm); }, frm.cbxRevenda,
       u"[1.3] "_qs + sRevenda, true},
      {"a Matriz pelo teclado",
       [&] {
         frm.cbxRevenda->setFocus();
         QTest::keyClick(frm.cbxRevenda, Qt::Key_Home);
         return true;
       },
       frm.cbxRevenda, u"[1.1] Matriz"_qs, false},
  };
  for (const auto& p : Passos) {
    SCOPED_TRACE(p.sPasso);
    ASSERT_TRUE(p.fPasso());
    ASSERT_EQ(p.pCaixa->currentText(), p.sEntrada);
    ProcessaPostados();
    if (p.bAlarga)
      EXPECT_TRUE(QTest::qWaitFor([&] { return frm.width() > iAbertura; }, iEsperaTeste)) << frm.width();
    else
      EXPECT_TRUE(QTest::qWaitFor([&] { return frm.width() == iAbertura; }, iEsperaTeste))
          << frm.width() << " != " << iAbertura;
    EXPECT_TRUE(DentroDaTela(&frm));
  }
}

// The picker as the user left it, dragged to 699 px wide with its right edge against the screen's:
// Da Revenda on a dealership of a long name widens it (pushed left by the screen's edge), and the
// short name chosen from the keyboard after it brings it back to the 699 px and to its place, OK and
// Cancelar where they were before it widened.
TEST_F(SelUsuario, LarguraArrastadaELugarVoltamAoEstreitar)
{
  ASSERT_TRUE(NaTelaDe1366x768());
  Banco().Executa({"insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA) values (1, 3, "
                   "'Filial Norte Comércio de Peças e Serviços Automotivos da Zona Oeste Ltda')"});
  Apl().SetEmpresa(1);
  Apl().SetRevenda(3);
  TfrmSelUsuario frm(Apl(), *dm);
  ASSERT_TRUE(NaTela(frm));
  const int iMoldura = frm.frameGeometry().right() - frm.geometry().right();
  const int iEsquerda = frm.screen()->availableGeometry().right() - iMoldura + 1 - 699;
  frm.setGeometry(iEsquerda, frm.y(), 699, frm.height());
  ProcessaPostados();
  ASSERT_EQ(frm.geometry().left(), iEsquerda);
  ASSERT_EQ(frm.width(), 699);
  const QPoint ok = frm.btnOk->mapToGlobal(QPoint());
  const QPoint cancelar = frm.btnCancelar->mapToGlobal(QPoint());

  ASSERT_TRUE(ComandoPorAtalho(frm.radRevenda, Qt::Key_R, &frm));
  ProcessaPostados();
  EXPECT_GT(frm.width(), 699);
  EXPECT_LT(frm.geometry().left(), iEsquerda);
  EXPECT_TRUE(DentroDaTela(&frm));
  frm.cbxRevenda->setFocus();
  QTest::keyClick(frm.cbxRevenda, Qt::Key_Home);
  ASSERT_EQ(frm.cbxRevenda->currentText(), u"[1.1] Matriz"_qs);
  ProcessaPostados();
  EXPECT_EQ(frm.width(), 699);
  EXPECT_EQ(frm.geometry().left(), iEsquerda);
  EXPECT_EQ(frm.btnOk->mapToGlobal(QPoint()), ok);
  EXPECT_EQ(frm.btnCancelar->mapToGlobal(QPoint()), cancelar);
  EXPECT_TRUE(DentroDaTela(&frm));
}

} // namespace
