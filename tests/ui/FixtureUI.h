#pragma once
// Shared pieces of the component tests: a test database with an open connection, and the
// answer of a modal window (RespondeModal).

#include "db/ClientDataSet.h"
#include "db/SQLConnection.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/DialogoRoteirizado.h"
#include "tests/support/ImpressaoQt.h"
#include "tests/support/RespostaModal.h"

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QVariant>

struct BancoUI : ::testing::Test
{
  TBancoTeste banco;
  TSQLConnection con;
  TDialogoRoteirizado dialogos;

  void SetUp() override
  {
    con.DriverName = QStringLiteral("Firebird");
    con.Params = {QStringLiteral("DataBase=") + banco.Arquivo(), QStringLiteral("User_Name=SYSDBA")};
    con.Open();
  }

  // First column of the first row of a query on the test's own connection.
  QVariant Valor(const QString& sSql)
  {
    QSqlQuery q(banco.Conexao());
    q.exec(sSql);
    return q.next() ? q.value(0) : QVariant();
  }
};

// An in-memory dataset with the given fields and rows.
void PreencheDataSet(TClientDataSet& cds, const TFieldDefs& lCampos, const std::vector<QVariantList>& lLinhas);
