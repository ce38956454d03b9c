/*
 * Declares the callbacks through which a game client learns of game start, moves, players coming
 * and going, timeouts, balance and the end of the game. Each callback is pure virtual, so an
 * implementer has to define them all, overloads included. Strings and the player map arrive by
 * value, so an implementer may keep or change its copy freely.
 */
#pragma once
// Receives each kind of game-server message as its own call.

#include <map>
#include <string>

class OrvoCommGameListener {
public:
    // Virtual, so an implementer can be deleted through a pointer to this interface.
    virtual ~OrvoCommGameListener() = default;

    virtual void receivedGameBeginResult(bool result, std::string message) = 0;
    // The map is ordered by its integer key, and keys need not be contiguous, so iterate over it
    // instead of counting from 0.
    virtual void receivedGamePlayers(std::map<int, std::string> players) = 0;
    virtual void receivedGameStarted() = 0;
    virtual void receivedGameDisconnect() = 0;
    virtual void receivedGameNotStarted(std::string reason) = 0;
    virtual void receivedGameChat(std::string player, std::string text) = 0;
    // The four overloads cover a move alone, with a sum, with a special text, or with both; an
    // implementer usually routes them to one handler.
    virtual void receivedGameMove(std::string player, std::string move) = 0;
    virtual void receivedGameMove(std::string player, std::string move, int sum) = 0;
    virtual void receivedGameMove(std::string player, std::string move, std::string special) = 0;
    virtual void receivedGameMove(std::string player, std::string move, int sum, std::string special) = 0;
    virtual void receivedGameIllegalMove() = 0;
    // This form carries just a text; the overload below adds the winner, the amounts and the new
    // rating.
    virtual void receivedGameOver(std::string text) = 0;
    virtual void receivedGameOver(int winner, float winnings, float pot, std::string text, int newRating) = 0;
    virtual void receivedGameFullState(std::string state) = 0;
    virtual void receivedGamePlayerEntered(std::string player, int slot) = 0;
    virtual void receivedGamePlayerLeft(std::string player) = 0;
    virtual void receivedGamePlayerDisconnected(std::string player, int timeout) = 0;
    virtual void receivedGameError() = 0;
    virtual void receivedGameTimeout(int playerNum, int time, int sum) = 0;
    virtual void receivedGameTimeout(int playerNum, int time, int sum, std::string special) = 0;
    virtual void receivedGameProgress(std::string player, int percent) = 0;
    virtual void receivedGameBalance(float funds, bool isVirtual) = 0;
    virtual void receivedGamePlayerReady(std::string player, int slot) = 0;
    virtual void receivedGameSystemMessage(std::string message) = 0;
    virtual void receivedGameShutdown() = 0;
};
