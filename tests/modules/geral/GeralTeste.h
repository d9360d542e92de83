#pragma once
// A general module pair on a fresh test database: the connection fixture, scripted dialogs and
// a TdmGeral whose end-of-application request and error notice are recorded, not acted on.

#include "modules/geral/Geral.h"
#include "modules/geral/MsgErro.h"

#include "tests/support/ConexaoTeste.h"
#include "tests/support/DialogoRoteirizado.h"

#include <QLabel>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

class TGeralTeste : public ::testing::Test
{
protected:
  // On a fresh test database, or on a copy of sModelo.
  explicit TGeralTeste(const QString& sModelo = QString()) : con(sModelo) {}

  struct TAvisoMostrado
  {
    QString sFormulario;
    QString sData;
    QString sMensagem;
  };

  void SetUp() override { Cria(); }

  void Cria(TBibliotecasGeral bibliotecas = {})
  {
    dm.reset();
    dm = std::make_unique<TdmGeral>(con.Apl(), con.Conexao(), nullptr, std::move(bibliotecas),
                                    [this] { ++iFinalizacoes; });
    dm->ExibeAvisoErro = [this](TfrmMsgErro& frm) {
      lAvisos.append({frm.labFormulario->text(), frm.labDataErro->text(), frm.memoLog->toPlainText()});
    };
  }

  TAplicacao& Apl() { return con.Apl(); }
  TBancoTeste& Banco() { return con.Banco(); }
  QVariant Valor(const QString& sSql) { return con.Valor(sSql); }

  TConexaoTeste con;
  TDialogoRoteirizado dialogos;
  std::unique_ptr<TdmGeral> dm;
  int iFinalizacoes = 0;
  QList<TAvisoMostrado> lAvisos;
};
