# Copies the starfall example over the project and places the probe (kept
# beside this file) in the first room, where it stays for the whole game.
set(example ${GAME}/../../../examples/starfall)
file(COPY ${example}/ DESTINATION ${PROJECT})
file(READ ${PROJECT}/rooms/room_title.json room)
string(JSON count LENGTH "${room}" instances)
string(JSON room SET "${room}" instances ${count} [=[{"x": 0, "y": 0, "object": "obj_probe"}]=])
file(WRITE ${PROJECT}/rooms/room_title.json "${room}")
