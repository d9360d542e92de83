#pragma once
// The general-functions pair on a fresh test database, with the general module it needs and a
// scripted dialog service that records every message.

#include "modules/funcoes/FuncoesGerais.h"
#include "modules/geral/Geral.h"
#include "tests/support/ConexaoTeste.h"
#include "tests/support/DialogoRoteirizado.h"
#include "tests/support/ImpressaoQt.h"

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>


class FuncoesGeraisTeste : public ::testing::Test
{
protected:
  // On a fresh test database, or on a copy of sModelo.
  explicit FuncoesGeraisTeste(const QString& sModelo = QString()) : con(sModelo) {}

  TdmFuncoesGerais& Funcoes()
  {
    if (!pFuncoes)
      pFuncoes = std::make_unique<TdmFuncoesGerais>(con.Apl(), con.Conexao(), geral, nullptr, pBiblioteca, [] {});
    return *pFuncoes;
  }
  // Statements on the test's own connection, each committed.
  void Executa(const QStringList& lComandos) { con.Banco().Executa(lComandos); }
  QVariant Valor(const QString& sSql) { return con.Valor(sSql); }
  // Texts of the messages shown so far.
  QStringList Mensagens() const
  {
    QStringList l;
    for (const TPedidoDialogo& p : dialogo.Mensagens)
      l << p.sMensagem;
    return l;
  }
  // Rows of a query on the test's own connection, each row's columns joined by "|".
  QStringList Linhas(const QString& sSql)
  {
    QSqlQuery q(con.Banco().Conexao());
    if (!q.exec(sSql)) {
      ADD_FAILURE() << sSql.toStdString();
      return {};
    }
    QStringList l;
    while (q.next()) {
      QStringList lColunas;
      for (int i = 0; i < q.record().count(); ++i)
        lColunas << (q.isNull(i) ? QString() : q.value(i).toString().trimmed());
      l << lColunas.join(u'|');
    }
    return l;
  }

  TConexaoTeste con;
  TDialogoRoteirizado dialogo;
  TdmGeral geral{con.Apl(), con.Conexao()};
  std::shared_ptr<TFuncoesGerais01> pBiblioteca = std::make_shared<TFuncoesGerais01>(u"2025.01.1"_qs);
  std::unique_ptr<TdmFuncoesGerais> pFuncoes;
};
