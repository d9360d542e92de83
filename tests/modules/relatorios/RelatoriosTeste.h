#pragma once
// The report module pair on a fresh test database, with dialogs answered by the test.

#include "modules/relatorios/RelatoriosOrvane.h"

#include "tests/support/ConexaoTeste.h"
#include "tests/support/DialogoRoteirizado.h"

#include <gtest/gtest.h>

class TRelatoriosTeste : public ::testing::Test
{
protected:
  void SetUp() override
  {
    Apl().SetDataProcessamento(QDate(2025, 3, 10)); // a Monday
    dm = std::make_unique<TdmRelatoriosOrvane>(Apl(), con.Conexao());
  }

  TAplicacao& Apl() { return con.Apl(); }
  TBancoTeste& Banco() { return con.Banco(); }
  TdmRelatoriosOrvaneServer& Srv() { return *dm->Servidor(); }

  // A packet as a dataset, to read it by field name.
  static std::unique_ptr<TClientDataSet> Abre(TPacoteDados p)
  {
    auto cds = std::make_unique<TClientDataSet>();
    cds->SetData(std::move(p));
    cds->First();
    return cds;
  }

  QStringList Mensagens() const
  {
    QStringList l;
    for (const TPedidoDialogo& p : dialogos.Mensagens)
      l << p.sMensagem;
    return l;
  }

  TConexaoTeste con;
  TDialogoRoteirizado dialogos;
  std::unique_ptr<TdmRelatoriosOrvane> dm;
};
