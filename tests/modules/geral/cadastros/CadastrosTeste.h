#pragma once
// The general module with the general-functions module wired in (change log, destination
// companies) on a fresh test database, scripted dialogs, and readers of the change log.

#include "modules/funcoes/FuncoesGerais.h"
#include "modules/geral/Geral.h"

#include "tests/support/ConexaoTeste.h"
#include "tests/support/DialogoRoteirizado.h"
#include "tests/support/ImpressaoQt.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>


class CadastrosTeste : public ::testing::Test
{
protected:
  CadastrosTeste()
  {
    geral.GravaLogAlteracao = std::bind_front(&TdmFuncoesGerais::GravaLogAlteracao, &funcoes);
    geral.EmpresasDuplicacao = std::bind_front(&TdmFuncoesGerais::EmpresasDuplicacao, &funcoes);
  }

  TAplicacao& Apl() { return con.Apl(); }
  void Executa(const QStringList& lComandos) { con.Banco().Executa(lComandos); }
  QVariant Valor(const QString& sSql) { return con.Valor(sSql); }
  TClientDataSet* Cds(const char* sNome) { return geral.Cds(QString::fromLatin1(sNome)); }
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
  // The change-log headers: "kind|table", oldest first.
  QStringList Logs()
  {
    return Linhas(QStringLiteral("select TIPO_ALTERACAO, TABELA from GER_LOG_CADASTROS order by LOG_CADASTROS"));
  }
  // The items of the last change-log header: "field|old|new|key".
  QStringList ItensUltimoLog()
  {
    return Linhas(QStringLiteral("select CAMPO, VALOR_ANTERIOR, VALOR_ATUAL, CONTEUDO_CHAVE from "
                                 "GER_LOG_CADASTROS_ITENS where LOG_CADASTROS = (select max(LOG_CADASTROS) from "
                                 "GER_LOG_CADASTROS) order by CAMPO"));
  }
  QStringList Mensagens() const
  {
    QStringList l;
    for (const TPedidoDialogo& p : dialogo.Mensagens)
      l << p.sMensagem;
    return l;
  }

  TConexaoTeste con;
  TDialogoRoteirizado dialogo;
  TdmGeral geral{con.Apl(), con.Conexao()};
  TdmFuncoesGerais funcoes{
      con.Apl(), con.Conexao(), geral, nullptr, std::make_shared<TFuncoesGerais01>(QStringLiteral("2025.01.1")), [] {}};
};
