#pragma once
// The general-functions pair on a fresh test database, for the tax rules: company 1,
// dealership 1 in "SP" (also in GER_REVENDA), scripted dialogs that record the server's
// messages, and a statement helper for the rows of each case.

#include "modules/funcoes/FuncoesGerais.h"
#include "modules/geral/Geral.h"

#include "tests/support/ConexaoTeste.h"
#include "tests/support/DialogoRoteirizado.h"

#include <gtest/gtest.h>

class TTributosTeste : public ::testing::Test
{
protected:
  TTributosTeste()
  {
    con.Apl().SetUFRevenda(QStringLiteral("SP"));
    Executa({QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, UF) values (1, 1, 'SP')")});
    geral.CreateCallback();
  }

  TdmFuncoesGerais& Funcoes()
  {
    if (!pFuncoes)
      pFuncoes =
          std::make_unique<TdmFuncoesGerais>(con.Apl(), con.Conexao(), geral, nullptr,
                                             std::make_shared<TFuncoesGerais01>(QStringLiteral("2025.01.1")), [] {});
    return *pFuncoes;
  }
  TdmFuncoesGeraisServer& Servidor() { return *Funcoes().Servidor(); }
  void Executa(const QStringList& lComandos) { con.Banco().Executa(lComandos); }
  QVariant Valor(const QString& sSql) { return con.Valor(sSql); }
  // The texts of the messages shown so far, and forgets them.
  QStringList Mensagens()
  {
    QStringList l;
    for (const TPedidoDialogo& p : dialogo.Mensagens)
      l.append(p.sMensagem);
    dialogo.Mensagens.clear();
    return l;
  }

  TConexaoTeste con;
  TDialogoRoteirizado dialogo;
  TdmGeral geral{con.Apl(), con.Conexao()};
  std::unique_ptr<TdmFuncoesGerais> pFuncoes;
};

// Money compared to the cent.
#define EXPECT_CENTS(a, b) EXPECT_NEAR((a), (b), 0.0001)
