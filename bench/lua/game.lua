-- game: the shape of a game's frame. 1,000 balls, each stepped once per
-- frame for 1,000 frames, bouncing inside a 640x480 box; prints the sums
-- of their positions.
local Ball = {}
Ball.__index = Ball
function Ball.new(x, y, vx, vy) return setmetatable({x = x, y = y, vx = vx, vy = vy}, Ball) end
function Ball:step()
  self.x = self.x + self.vx
  self.y = self.y + self.vy
  if self.x < 0 then self.x = -self.x; self.vx = -self.vx end
  if self.x >= 640 then self.x = 1278 - self.x; self.vx = -self.vx end
  if self.y < 0 then self.y = -self.y; self.vy = -self.vy end
  if self.y >= 480 then self.y = 958 - self.y; self.vy = -self.vy end
end
local balls = {}
for i = 0, 999 do
  balls[#balls + 1] = Ball.new((i * 37) % 640, (i * 91) % 480, i % 7 - 3, i % 5 - 2)
end
for frame = 1, 1000 do
  for _, b in ipairs(balls) do b:step() end
end
local sx, sy = 0, 0
for _, b in ipairs(balls) do sx = sx + b.x; sy = sy + b.y end
print(string.format("game %d %d", sx, sy))
