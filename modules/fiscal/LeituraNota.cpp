/*
 * Flattens the text of an NF-e into the few values the download keeps; reader errors and standard
 * exceptions both end as False with a text in sErro.
 */
#include "modules/fiscal/LeituraNota.h"

#include "fiscal/model/NFeSerializer.h"

bool LeNotaRecebida(const QString& sXml, TDadosNotaRecebida& dados, QString& sErro)
{
  TNotaFiscalEletronica nota;
  sErro.clear();
  try {
    // A true result means the reader failed; the generic message fills in only when it gave no
    // text.
    if (XMLParaNota(sXml, nota, sErro)) {
      if (sErro.isEmpty())
        sErro = QString::fromLatin1(sErroMontarNota);
      return false;
    }
  } catch (const std::exception& e) {
    sErro = QString::fromStdString(e.what());
    return false;
  }
  dados.iNumero = int(nota.Identificacao()->nNF());
  dados.iSerie = nota.Identificacao()->serie();
  dados.dtEmissao = nota.Identificacao()->dhEmi();
  dados.dValor = nota.TotalICMS()->vNF();
  dados.sCnpjEmitente = nota.Emitente()->CNPJ();
  dados.sIEEmitente = nota.Emitente()->IE();
  dados.sNomeEmitente = nota.Emitente()->xNome();
  return true;
}
