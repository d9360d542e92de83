#pragma once
// The statements of the rebuild of the periodic-service schedule, written for one database kind
// and one selection of vehicles: one chassis, or every vehicle with a maintenance cycle narrowed
// by the filters given. Chassis, brand, family, model and periodic table are bound values
// (Valores); the statements name them :CHASSI, :MARCA, :FAMILIA, :MODELO and :TABELA.

#include "modules/funcoes/DialetoPeriodicos.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

class TComandosPeriodicos
{
public:
  // vTabela: the periodic table, invalid for any.
  TComandosPeriodicos(const QString& sBanco, const QString& sChassi, const QString& sMarca, const QString& sFamilia,
                      const QString& sModelo, const QVariant& vTabela);

  bool PorChassi() const { return !sPvChassi.isEmpty(); }
  QVariantMap Valores() const;

  // Step by step (the numbers of the rebuild): the chassis' kilometres and sale date (2); the
  // pending automatic rows without contact (3); the rows whose revision type left the cycle (4);
  // the automatic done rows and the last-revision columns (5); the missing rows (6); the rows
  // whose kilometres changed in the cycle (7); the revisions done by the contacts (8); the
  // expected dates by time (9, 10); the kilometres moved by the last resetting revision (11);
  // the expected dates by kilometres (12, 13); the classification 'K' or 'T' (14).
  QString LeituraKm() const;
  QString ApagaPendentesSemContato() const;
  QString ApagaTiposForaDoCiclo() const;
  QString ApagaRealizadosAutomaticos() const;
  QString LimpaUltimaRevisao() const;
  QString InsereFaltantes() const;
  QString KmDoCiclo() const;
  QString RevisoesFeitas() const;
  QString DatasPorTempo() const;
  QString DatasDaVenda() const;
  QString DiferencaKm() const;
  QString DatasPorKm() const;
  QString DatasSoPorKm() const;
  QString Classificacao(const QString& sTipo) const;
  // The contacts whose services carried out a revision of the periodic table.
  QString ContatosDaTabela() const;

private:
  QString Juncoes(const QString& s, bool bItens = true) const;
  QString Condicoes(const QString& s, bool bRegistro = false, bool bFiltros = true) const;
  QString Filtros(const QString& s) const;
  QString Linhas(const QString& p) const;
  QString Registros(const QString& f) const;

  TDialetoPeriodicos d;
  QString sPvChassi, sPvMarca, sPvFamilia, sPvModelo;
  QVariant vPvTabela;
  QString sPvInicioVenda, sPvFimVenda;
};
