#pragma once
// The general database module pair over a general module on a fresh test database; the change
// log is the general-functions module's, written to GER_LOG_CADASTROS as the program wires it.

#include "modules/funcoes/FuncoesGerais.h"
#include "modules/geral/Geral.h"
#include "modules/geralbd/GeralBD.h"

#include "tests/support/ConexaoTeste.h"
#include "tests/support/DialogoRoteirizado.h"
#include "tests/support/ImpressaoQt.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

class GeralBDTeste : public ::testing::Test
{
protected:
  GeralBDTeste() { bd.GravaLogAlteracao = std::bind_front(&TdmFuncoesGerais::GravaLogAlteracao, &funcoes); }

  // The logged changes in their order: kind, table and key of each header.
  QStringList Logs()
  {
    QSqlQuery q(con.Banco().Conexao());
    q.exec(QStringLiteral("select C.TIPO_ALTERACAO, C.TABELA, (select first 1 I.CONTEUDO_CHAVE from "
                          "GER_LOG_CADASTROS_ITENS I where I.LOG_CADASTROS = C.LOG_CADASTROS) from GER_LOG_CADASTROS C "
                          "order by C.LOG_CADASTROS"));
    QStringList l;
    while (q.next())
      l << q.value(0).toString().trimmed() + u'|' + q.value(1).toString().trimmed() + u'|' + q.value(2).toString();
    return l;
  }
  // The fields of one logged change: field, value before, value after.
  QStringList Itens(int iPosicao)
  {
    QSqlQuery q(con.Banco().Conexao());
    q.exec(QStringLiteral("select CAMPO, VALOR_ANTERIOR, VALOR_ATUAL from GER_LOG_CADASTROS_ITENS where LOG_CADASTROS = "
                          "(select max(LOG_CADASTROS) from (select first %1 LOG_CADASTROS from GER_LOG_CADASTROS "
                          "order by LOG_CADASTROS)) order by RDB$DB_KEY")
               .arg(iPosicao + 1));
    QStringList l;
    while (q.next())
      l << q.value(0).toString().trimmed() + u'|' + q.value(1).toString() + u'|' + q.value(2).toString();
    return l;
  }

  TAplicacao& Apl() { return con.Apl(); }
  void Executa(const QStringList& l) { con.Banco().Executa(l); }
  QVariant Valor(const QString& sSql) { return con.Valor(sSql); }
  TClientDataSet* Cds(const char* s) { return bd.Cds(QString::fromLatin1(s)); }
  static void Param(TClientDataSet* cds, const char* sNome, const QVariant& v, TFieldType eTipo = ftInteger)
  {
    TParam* p = cds->Params().FindParam(QString::fromLatin1(sNome));
    (p ? *p : cds->Params().CreateParam(eTipo, QString::fromLatin1(sNome))).SetValue(v);
  }

  TConexaoTeste con;
  TDialogoRoteirizado dialogos;
  TdmGeral geral{con.Apl(), con.Conexao()};
  TdmGeralBD bd{con.Apl(), con.Conexao(), geral};
  TdmFuncoesGerais funcoes{con.Apl(), con.Conexao(), geral, nullptr,
                           std::make_shared<TFuncoesGerais01>(QStringLiteral("2025.01.1"))};
};
