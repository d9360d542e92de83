#pragma once
// The fixture of the event, voiding and query operations: the dealership of DistribuicaoTeste
// with every NF-e service address of its state (and of a contingency state, PR) at the
// loopback fiscal service, its issued-document folder in a temporary folder, and answers
// scripted per path.

#include "tests/modules/fiscal/DistribuicaoTeste.h"

#include <QMap>
#include <QTemporaryDir>

// A key of the dealership (SP, model 55, series 1, number 123, emission type 1) with its digit.
QString ChaveRevenda(const QString& sModelo = QStringLiteral("55"), const QString& sEmissao = QStringLiteral("1"),
                     const QString& sUF = QStringLiteral("35"));

class OperacoesFiscaisTeste : public DistribuicaoTeste
{
protected:
  OperacoesFiscaisTeste();

  // From now on the path answers the SOAP answer of that service with that document.
  void Responde(const QString& sCaminho, const char* sServico, const QString& sRetorno);
  // A retEnvEvento of one event with its status (an empty sCStat: the batch's status alone).
  static QString RetEnvEvento(const QString& sCStatLote, const QString& sCStat, const QString& sChave,
                              const QString& sTipo = QStringLiteral("210210"));
  // The requests that reached a path.
  QList<TPedidoFiscal> PedidosEm(const QString& sCaminho) const;
  // The event request received at a path (its last request), exactly as sent.
  QString EventoRecebido(const QString& sCaminho) const;
  QString Emitidas(const QString& sArquivo) const
  {
    return pastaEmitidas.filePath(QStringLiteral("emitidas/") + sArquivo);
  }
  QString LeArquivo(const QString& sArquivo) const;
  TServicosFiscais& ServicosFiscais() { return Funcoes().Servidor()->ServicosFiscais(); }

  QTemporaryDir pastaEmitidas;
  QMap<QString, TRespostaFiscal> respostas;
};
