#pragma once
// The demo of the updater: a program folder with an embedded Firebird database made from the
// dealer schema and the demo data (db/demo/demo.sql), the NF-e documents the dealership
// received (xml/pecas, xml/veiculos), the server configuration (config/conexao.dat, named by
// orvane.ini), the update folder and the folders that receive the run logs of its schedules.
// The demo's SQL and documents are compiled into the program that builds it.

#include <QString>

#include <functional>

// Name of the database file inside the demo folder.
inline const QString sArquivoBancoDemo = QStringLiteral("demo.fdb");

// Makes the database file sArquivo with the dealer schema and no data; false with the reason in
// psErro.
using TCriaBancoDemo = std::function<bool(const QString& sArquivo, QString* psErro)>;

// Creates the demo in sPasta, which must not exist or be empty; its database is made by
// criaBanco, CriaBancoFirebird when none is given. False with the reason in psErro when any step
// fails. A demo left half-made there (a failure, a stop, a kill) is made again.
bool CriaPastaDemo(const QString& sPasta, QString* psErro, const TCriaBancoDemo& criaBanco = {});

// Removes what a creation that did not end left in sPasta (the folder stays); false when sPasta
// holds no demo left half-made, or what it holds could not all be removed.
bool DescartaDemoIncompleta(const QString& sPasta);
