#pragma once
// The internal mail on a test database: users ANA (active, group 10, signed in at 10.0.0.1, receives
// corrective actions), BETO (active, group 20, dealership 1.2) and CAIO (inactive, group 10, signed
// in, dealership 1.2); groups 10 Vendas and 20 Oficina; dealerships 1.1 Matriz and 1.2 Filial. ANA
// is signed in. The tests of each window (Correio, NovaMensagem, OpcoesCorreio, SelUsuario) are a
// suite of their own on it.
#include "tests/modules/geral/GeralTeste.h"
#include "tests/support/ComandoJanela.h"
#include "tests/support/Espera.h"
#include "tests/support/FusoDoProcesso.h"
#include "tests/support/ImpressaoQt.h"
#include "tests/support/LarguraMostrada.h"
#include "tests/support/LimiteDeArquivo.h"
#include "tests/support/RespostaModal.h"
#include "tests/support/Tela.h"
#include "tests/support/TextoPintado.h"

#include "modules/geral/correio/Correio.h"
#include "modules/geral/correio/DadosCorreio.h"
#include "modules/geral/correio/NovaMensagem.h"
#include "modules/geral/correio/OpcoesCorreio.h"
#include "modules/geral/correio/SelUsuario.h"

#include "ui/ModeloDataSet.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

class Correio : public TGeralTeste
{
protected:
  void SetUp() override
  {
    TGeralTeste::SetUp();
    Banco().Executa({
        "insert into GER_USUARIO (USUARIO, LOGIN, NOME, ATIVO, GRUPO, IP, INTERVALO_MSG, RECEBE_ACAO_CORRETIVA) "
        "values (1, 'ANA', 'Ana Souza', 'S', 10, '10.0.0.1', 5, 'S')",
        "insert into GER_USUARIO (USUARIO, LOGIN, NOME, ATIVO, GRUPO, IP) values (2, 'BETO', 'Beto Lima', 'S', 20, "
        "null)",
        "insert into GER_USUARIO (USUARIO, LOGIN, NOME, ATIVO, GRUPO, IP) values (3, 'CAIO', 'Caio Reis', 'N', 10, "
        "'10.0.0.3')",
        "insert into GER_GRUPO (GRUPO, DES_GRUPO) values (10, 'Vendas')",
        "insert into GER_GRUPO (GRUPO, DES_GRUPO) values (20, 'Oficina')",
        "insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA) values (1, 1, 'Matriz')",
        "insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA) values (1, 2, 'Filial')",
        "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA) values (2, 1, 2)",
        "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA) values (3, 1, 2)",
    });
    Entra(1);
    Apl().SetDataProcessamento(QDate::currentDate());
  }

  void Entra(int iUsuario)
  {
    Apl().SetUsuario(iUsuario);
    Apl().SetNomeUsuario(
        con.Valor(QStringLiteral("select NOME from GER_USUARIO where USUARIO = %1").arg(iUsuario)).toString());
  }

  // Composes and sends as the signed-in user; whether the window ended with OK.
  bool Envia(const QString& sPara, const QString& sAssunto, const QString& sTexto)
  {
    TfrmNovaMensagem frm(Apl(), *dm);
    frm.edtPara->setText(sPara);
    frm.edtAssunto->setText(sAssunto);
    frm.mmoMensagem->setPlainText(sTexto);
    frm.btnEnviarClick();
    return frm.result() == QDialog::Accepted;
  }

  std::unique_ptr<TfrmCorreio> Abre()
  {
    auto frm = std::make_unique<TfrmCorreio>(Apl(), *dm);
    frm->setAttribute(Qt::WA_DeleteOnClose, false);
    frm->FormShow();
    return frm;
  }

  static QStringList Assuntos(TfrmCorreio& frm, QTableView* grd)
  {
    QStringList l;
    TModeloDataSet* m = frm.Modelo(grd);
    for (int i = 0; i < m->rowCount(); ++i)
      l << m->Valor(i, "ASSUNTO").toString() + u'/' + m->Valor(i, "LIDA").toString();
    return l;
  }

  QString Situacao(const QString& sAssunto, int iDestino)
  {
    return con
        .Valor(QStringLiteral("select trim(coalesce(SITUACAO, '')) || '/' || trim(coalesce(SITUACAO_ORIGEM, '')) from "
                              "GER_MENSAGEM where ASSUNTO = '%1' and USUARIO_DESTINO = %2")
                   .arg(sAssunto)
                   .arg(iDestino))
        .toString();
  }

  // The window on screen and active, so that the keyboard reaches it.
  static bool NaTela(QWidget& w)
  {
    w.show();
    w.activateWindow();
    return QTest::qWaitForWindowActive(&w, iEsperaTeste);
  }

  QStringList Mensagens() const
  {
    QStringList l;
    for (const TPedidoDialogo& p : dialogos.Mensagens)
      l << p.sMensagem;
    return l;
  }
};
